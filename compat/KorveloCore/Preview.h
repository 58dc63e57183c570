#include "KorveloCore/Photos/Preview.h"
