#include "KorveloCore/VerifiedCopy/XXH64.h"
