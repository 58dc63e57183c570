#include "tests/KorveloCore/Metadata/EditingAids/ZipFixture.h"
