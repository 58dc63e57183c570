#include "KorveloCore/Metadata/Embedded/ExtendedXMP.h"
