#include "KorveloCore/Imaging/Orientation.h"
