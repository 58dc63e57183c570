#include "Korvelo/ContactSheet/Grid/GridView.h"
