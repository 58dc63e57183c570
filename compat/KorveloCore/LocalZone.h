#include "KorveloCore/Support/LocalZone.h"
