#include "KorveloCore/Photos/SequenceNumber.h"
