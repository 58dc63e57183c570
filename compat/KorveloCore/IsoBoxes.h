#include "KorveloCore/FileFormats/IsoBoxes.h"
