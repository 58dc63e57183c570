#include "KorveloCore/Metadata/EditingAids/FindQuery.h"
