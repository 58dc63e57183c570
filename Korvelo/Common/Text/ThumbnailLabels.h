#pragma once

#include <QString>
#include <QStringList>

// The label lines under each thumbnail: templates with variables in braces, kept in the
// setting "thumbnailLabels" as a list of texts. After a change the sheet is told through
// ColorClassSwatches::changed ("KorveloThumbnailLabelsChanged"), which redraws its cells.
namespace ThumbnailLabels {

inline const QString key = QStringLiteral("thumbnailLabels");

// The lines used while nothing usable is stored: one line with the date, time and number.
QStringList defaultLines();
// The stored lines (an empty list stays empty), else defaultLines() when the key is
// missing or holds anything but a list of texts.
QStringList stored();

} // namespace ThumbnailLabels
