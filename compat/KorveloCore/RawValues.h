#include "KorveloCore/Support/RawValues.h"
