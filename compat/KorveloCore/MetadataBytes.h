#include "KorveloCore/FileFormats/MetadataBytes.h"
