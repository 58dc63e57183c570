#include "KorveloCore/Metadata/EditingAids/KeywordNode.h"
