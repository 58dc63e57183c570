#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
