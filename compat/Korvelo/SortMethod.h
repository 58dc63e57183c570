#include "Korvelo/ContactSheet/Library/SortMethod.h"
