#include "tests/support/Insta360Trailer.h"
