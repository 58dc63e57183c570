#pragma once

#include <QLoggingCategory>

// Messages of the platform layers ("korvelo.platform").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
