#include "KorveloCore/FileFormats/TiffStructure.h"
