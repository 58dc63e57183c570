#include "KorveloCore/Support/AppPaths.h"
