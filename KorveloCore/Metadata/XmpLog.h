#pragma once

#include <QLoggingCategory>

// Messages of the metadata engine ("korvelo.xmp").
Q_DECLARE_LOGGING_CATEGORY(lcXmp)
