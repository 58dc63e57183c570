#include "KorveloCore/Support/FinderOrder.h"
