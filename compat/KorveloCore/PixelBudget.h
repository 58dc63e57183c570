#include "KorveloCore/Support/PixelBudget.h"
