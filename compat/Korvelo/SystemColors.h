#include "Korvelo/Common/SystemColors.h"
