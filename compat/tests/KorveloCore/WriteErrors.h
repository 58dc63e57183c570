#include "tests/support/WriteErrors.h"
