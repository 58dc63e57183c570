#include "KorveloCore/Photos/Housekeeping.h"
