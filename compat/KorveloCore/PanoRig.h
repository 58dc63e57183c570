#include "KorveloCore/Media360/PanoRig.h"
