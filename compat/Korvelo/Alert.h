#include "Korvelo/Common/Alert.h"
