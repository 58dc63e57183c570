#include "KorveloCore/XmpLog.h"

Q_LOGGING_CATEGORY(lcXmp, "korvelo.xmp")
