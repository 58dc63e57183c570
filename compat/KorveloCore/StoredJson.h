#include "KorveloCore/Metadata/EditingAids/StoredJson.h"
