#include "Korvelo/ContactSheet/Grid/StackMark.h"
