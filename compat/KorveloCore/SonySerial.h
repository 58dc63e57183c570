#include "KorveloCore/Photos/SonySerial.h"
