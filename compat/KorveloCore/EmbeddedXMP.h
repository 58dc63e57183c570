#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"
