#include "KorveloCore/Photos/PhotoScanner.h"
