#include "KorveloCore/Metadata/PhotoInfo.h"
