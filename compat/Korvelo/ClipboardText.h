#include "Korvelo/Shell/ClipboardText.h"
