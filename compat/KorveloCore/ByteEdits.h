#include "KorveloCore/Support/ByteEdits.h"
