#pragma once

#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QMap>
#include <QSet>
#include <QString>

// Templates and field names for the metadata template tests.
namespace MetadataTemplateFixture {

inline const QString city = QStringLiteral("City");
inline const QString headline = QStringLiteral("Headline");

// A template that sets each of `values`, every one ticked.
inline MetadataTemplate templateOf(const QMap<QString, QString> &values)
{
    MetadataTemplate made;
    made.values = values;
    made.apply = QSet<QString>(values.keyBegin(), values.keyEnd());
    return made;
}

} // namespace MetadataTemplateFixture
