#include "Korvelo/ContactSheet/Grid/PMColors.h"
