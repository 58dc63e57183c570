#include "KorveloCore/VerifiedCopy/Sha256.h"
