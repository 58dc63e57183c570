#include "KorveloCore/Photos/Exposure.h"
