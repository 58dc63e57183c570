#include "KorveloCore/Support/UnicodeText.h"
