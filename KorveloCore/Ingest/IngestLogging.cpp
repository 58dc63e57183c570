/*
 * Defines the logging category that the ingest code's warnings go to.
 */
#include "KorveloCore/Ingest/IngestLogging.h"

Q_LOGGING_CATEGORY(lcIngest, "korvelo.ingest")
