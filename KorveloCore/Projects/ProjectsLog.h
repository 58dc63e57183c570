#pragma once

#include <QLoggingCategory>

// Messages of the projects ("korvelo.projects").
Q_DECLARE_LOGGING_CATEGORY(lcProjects)
