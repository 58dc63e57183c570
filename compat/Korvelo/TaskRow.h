#include "Korvelo/Common/TaskRow.h"
