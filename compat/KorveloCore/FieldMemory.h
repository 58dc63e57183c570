#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
