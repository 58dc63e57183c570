#include "KorveloCore/Support/DateText.h"
