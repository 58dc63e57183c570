#include "Korvelo/ContactSheet/Grid/Finish.h"
