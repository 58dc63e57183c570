#include "KorveloCore/Photos/Crop.h"
