#include "tests/support/OutsideChecks.h"
