/*
 * Defines the logging category once, for all users of its header.
 */
#include "KorveloCore/Metadata/XmpLog.h"

Q_LOGGING_CATEGORY(lcXmp, "korvelo.xmp")
