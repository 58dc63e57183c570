#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"
