#include "KorveloCore/VerifiedCopy/VerifiedCopyFaults.h"
