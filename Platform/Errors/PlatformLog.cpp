/*
 * Defines the logging category that the platform layers' messages go through.
 */
#include "Platform/Errors/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "korvelo.platform")
