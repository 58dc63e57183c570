#include "KorveloCore/Imaging/ImageDecoders.h"
