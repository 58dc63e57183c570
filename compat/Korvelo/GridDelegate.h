#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
