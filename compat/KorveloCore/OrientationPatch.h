#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
