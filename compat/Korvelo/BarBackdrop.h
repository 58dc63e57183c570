#include "Korvelo/ContactSheet/Grid/BarBackdrop.h"
