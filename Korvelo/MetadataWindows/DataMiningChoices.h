#pragma once

#include <QList>
#include <QString>

// The terms of the PLUS Data Mining vocabulary that the IPTC "Data Mining" property takes,
// stored as the full URIs the standard publishes, with the labels the field's picker shows.
namespace DataMiningChoices {

struct Choice
{
    QString label;
    QString uri;
};

inline const QString vocabulary = QStringLiteral("http://ns.useplus.org/ldf/vocab/");
// The label of the empty value: an en dash.
inline const QString none = QStringLiteral("–");

// "Unspecified", "Allowed", ... "Prohibited", in the picker's order.
const QList<Choice> &all();

} // namespace DataMiningChoices
