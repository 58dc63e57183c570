#include "KorveloCore/Support/CharacterSearch.h"
