#pragma once

#include <QLoggingCategory>

// Messages of e-mail delivery and uploads ("korvelo.delivery"), the tools' own words among them.
Q_DECLARE_LOGGING_CATEGORY(lcDelivery)
