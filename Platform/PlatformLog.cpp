/*
 * Defines the lcPlatform logging category, which logging rules address as "korvelo.platform".
 */
#include "Platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "korvelo.platform")
