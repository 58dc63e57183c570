#include "KorveloCore/FileFormats/JpegSegments.h"
