#include "Korvelo/ContactSheet/Grid/SheetBackdrop.h"
