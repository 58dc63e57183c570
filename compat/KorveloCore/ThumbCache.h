#include "KorveloCore/Photos/ThumbCache.h"
