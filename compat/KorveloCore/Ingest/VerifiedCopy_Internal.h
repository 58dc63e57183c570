#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"
