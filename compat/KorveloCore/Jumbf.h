#include "KorveloCore/FileFormats/Jumbf.h"
