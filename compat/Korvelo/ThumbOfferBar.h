#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
