#include "KorveloCore/Metadata/Templates/Variables.h"
