#pragma once

#include <QString>

// The ids of the metadata fields the tests fill in and read back, as the field layouts and the
// stored metadata name them.
namespace FieldIds {

inline const QString caption = QStringLiteral("Description/Caption");
inline const QString headline = QStringLiteral("Headline");
inline const QString dateCreated = QStringLiteral("Date Created");
inline const QString keywords = QStringLiteral("Keywords");

} // namespace FieldIds
