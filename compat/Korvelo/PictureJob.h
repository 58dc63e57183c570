#include "Korvelo/ContactSheet/Pictures/PictureJob.h"
