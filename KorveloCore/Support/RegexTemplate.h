#pragma once

#include <QRegularExpression>
#include <QString>

// Replacement templates in the form find-and-replace users write: "$1" inserts what group
// 1 captured ("$0" the whole match), a backslash makes the next character literal, and a
// "$" not followed by a digit is itself. A group number takes as many digits as the
// expression's largest group number has; a group the expression lacks inserts nothing.
// (QRegularExpression's own replace() knows only "\1".) Any thread.
namespace RegexTemplate {

// `text` with every match of `expression` replaced by `replacementTemplate` expanded.
QString replaceAll(const QString &text, const QRegularExpression &expression, const QString &replacementTemplate);

// A template that inserts `literal` as it is.
QString escaped(const QString &literal);

} // namespace RegexTemplate
