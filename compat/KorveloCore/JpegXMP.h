#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
