#include "Korvelo/ContactSheet/Grid/GridAccessible.h"
