#include "Korvelo/ContactSheet/Library/LibraryServices.h"
