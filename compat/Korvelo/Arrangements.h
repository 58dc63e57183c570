#include "Korvelo/ContactSheet/Library/Arrangements.h"
