#include "Korvelo/Common/ColorClassSwatches.h"
