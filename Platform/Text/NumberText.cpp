/*
 * Converts numbers to and from C-locale text, where the parsers accept a field only if the whole
 * of it is a number and return nullopt otherwise.
 */
#include "Platform/Text/NumberText.h"

#include <QLocale>

#include <cmath>

namespace NumberText {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString shortest(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 100.0 comes out as "100" and becomes "100.0"; infinities and NaN stay bare, since ".0" would
    // make them unreadable as numbers.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

QLocale strictC()
{
    QLocale locale = QLocale::c();
    // With this option "1,000" fails to parse instead of reading as 1000.
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

// QLocale forgives spaces around a number; a field in a file must not hold them.
bool hasSpaceAround(const QString &text)
{
    // The empty test must come first, as front() and back() need a character.
    return text.isEmpty() || text.front().isSpace() || text.back().isSpace();
}

} // namespace

std::optional<double> toDouble(const QString &text)
{
    bool ok = false;
    const double value = strictC().toDouble(text, &ok);
    if (!ok || hasSpaceAround(text))
        return std::nullopt;
    return value;
}

std::optional<qint64> toInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = strictC().toLongLong(text, &ok);
    if (!ok || hasSpaceAround(text))
        return std::nullopt;
    return value;
}

} // namespace NumberText
