#include "Korvelo/ContactSheet/Library/Library.h"
