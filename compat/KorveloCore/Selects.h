#include "KorveloCore/Selects/Selects.h"
