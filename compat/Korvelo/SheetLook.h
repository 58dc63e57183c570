#include "Korvelo/ContactSheet/Grid/SheetLook.h"
