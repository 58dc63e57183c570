#include "KorveloCore/Photos/ColorClasses.h"
