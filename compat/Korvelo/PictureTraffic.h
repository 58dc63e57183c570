#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
