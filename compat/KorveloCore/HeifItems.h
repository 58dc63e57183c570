#include "KorveloCore/Metadata/Embedded/HeifItems.h"
