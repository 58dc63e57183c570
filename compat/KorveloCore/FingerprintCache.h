#include "KorveloCore/Analysis/FingerprintCache.h"
