#include "KorveloCore/FileFormats/MultiPicture.h"
