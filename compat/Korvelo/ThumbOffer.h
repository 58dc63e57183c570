#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
