#include "Korvelo/ContactSheet/Library/CustomSort.h"
