#include "Korvelo/ContactSheet/Grid/PMCellView.h"
