/*
 * Holds the one definition behind the header's declaration, named "korvelo.ingest" for logging
 * filter rules.
 */
#include "KorveloCore/Ingest/Backup/IngestLogging.h"

Q_LOGGING_CATEGORY(lcIngest, "korvelo.ingest")
