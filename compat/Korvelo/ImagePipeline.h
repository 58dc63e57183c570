#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
