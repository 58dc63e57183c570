#include "KorveloCore/Support/ByteReader.h"
