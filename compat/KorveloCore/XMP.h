#include "KorveloCore/Metadata/XMP.h"
