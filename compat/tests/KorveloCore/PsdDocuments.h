#include "tests/support/PsdDocuments.h"
