#include "KorveloCore/FileFormats/PSD.h"
