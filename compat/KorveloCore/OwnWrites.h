#include "KorveloCore/Metadata/OwnWrites.h"
