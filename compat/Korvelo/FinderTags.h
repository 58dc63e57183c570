#include "Korvelo/ContactSheet/Grid/FinderTags.h"
