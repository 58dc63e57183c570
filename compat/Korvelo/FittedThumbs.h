#include "Korvelo/ContactSheet/Grid/FittedThumbs.h"
