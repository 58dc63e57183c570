#include "Korvelo/ContactSheet/Pictures/ThumbBuild.h"
