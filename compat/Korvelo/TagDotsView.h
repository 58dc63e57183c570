#include "Korvelo/ContactSheet/Grid/TagDotsView.h"
