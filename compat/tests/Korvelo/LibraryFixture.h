#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
