#include "Korvelo/Common/ScreenColor.h"
