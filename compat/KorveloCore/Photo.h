#include "KorveloCore/Photos/Photo.h"
