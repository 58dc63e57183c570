#pragma once

#include "Korvelo/IngestModel/IngestSettingsBuilder.h"

#include <memory>

// What the settings build is given for a three-day project from 1 June 2026 kept in
// `folder`, whose cards' clips `rolls` places; the cards are the caller's.
inline IngestSettingsBuilder::Input videoProjectInput(const QString &folder, std::shared_ptr<const VideoRolls> rolls)
{
    Project project;
    project.name = QStringLiteral("Summit");
    project.firstDay = QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
    project.days = 3;
    project.folder = folder;
    IngestSettingsBuilder::Input input;
    input.project = project;
    input.video = std::move(rolls);
    return input;
}
