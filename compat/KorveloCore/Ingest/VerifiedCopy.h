#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
