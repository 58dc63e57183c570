#include "Korvelo/ContactSheet/Library/Fingerprints.h"
