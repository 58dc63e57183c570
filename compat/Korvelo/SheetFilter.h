#include "Korvelo/ContactSheet/Library/SheetFilter.h"
