#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
