#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
