#include "tests/support/ImageFiles.h"
