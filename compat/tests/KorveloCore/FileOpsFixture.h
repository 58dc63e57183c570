#include "tests/KorveloCore/Photos/FileOpsFixture.h"
