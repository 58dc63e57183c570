#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"
