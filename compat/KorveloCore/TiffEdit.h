#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
