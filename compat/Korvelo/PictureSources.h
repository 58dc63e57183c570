#include "Korvelo/ContactSheet/Pictures/PictureSources.h"
