#include "Korvelo/Common/Symbols.h"
