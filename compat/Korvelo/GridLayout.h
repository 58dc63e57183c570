#include "Korvelo/ContactSheet/Grid/GridLayout.h"
