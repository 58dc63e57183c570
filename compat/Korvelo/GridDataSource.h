#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
