#include "KorveloCore/Media360/Insta360.h"
