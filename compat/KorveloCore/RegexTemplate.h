#include "KorveloCore/Support/RegexTemplate.h"
