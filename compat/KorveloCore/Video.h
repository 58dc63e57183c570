#include "KorveloCore/Media360/Video.h"
