#pragma once

#include <QLoggingCategory>

// The logging category of the ingest engine.
Q_DECLARE_LOGGING_CATEGORY(lcIngest)
