#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"
