#include "KorveloCore/FileFormats/Protobuf.h"
