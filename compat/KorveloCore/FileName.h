#include "KorveloCore/Support/FileName.h"
