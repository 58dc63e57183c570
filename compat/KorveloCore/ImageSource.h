#include "KorveloCore/Imaging/ImageSource.h"
