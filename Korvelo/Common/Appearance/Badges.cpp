/*
 * Builds the line as a chain of coloured spans. line() adds the rating, the class and the tag in
 * that order, and separated() puts a gap before a piece only if something already stands there.
 * One outer span then sets size and weight for the whole line.
 */
#include "Korvelo/Common/Appearance/Badges.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/Photo.h"

#include <QColor>

#include <algorithm>

namespace {

constexpr int mostStars = 5;

// The text is escaped, since a class name may hold "<" or "&". It also goes in last: a "%1" inside
// it would be filled by any arg() that followed.
QString piece(const QString &text, const QColor &colour)
{
    // rgba() keeps the label colours' transparency, which #RRGGBB would drop.
    return QStringLiteral("<span style=\"color:rgba(%1,%2,%3,%4)\">%5</span>")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF())
        .arg(text.toHtmlEscaped());
}

QString separated(const QString &line)
{
    // The gap is three clear spaces: non-breaking, so rich text keeps all three.
    return line.isEmpty() ? line : line + piece(QString(3, QChar(0x00A0)), Qt::transparent);
}

} // namespace

namespace Badges {

QString line(const Photo &photo, double size, bool includeLabelName)
{
    QString text;
    const qint64 rating = photo.rating();
    // A rating of 3 gives three black and two white stars, 7 is cut to five black ones, and 0
    // gives nothing.
    if (rating > 0) {
        text += piece(QString(int(std::min<qint64>(rating, mostStars)), QChar(0x2605)), SystemColors::yellow());
        if (rating < mostStars)
            text += piece(QString(int(mostStars - rating), QChar(0x2606)), SystemColors::tertiaryLabel());
    } else if (rating < 0) {
        text += piece(QStringLiteral("Rejected"), SystemColors::red());
    }
    const qint64 colorClass = photo.colorClass();
    // A class outside 1 to 8 has no swatch, so it leaves neither circle nor name.
    if (const std::optional<QColor> swatch = ColorClassSwatches::swatch(int(colorClass))) {
        text = separated(text) + piece(QString(QChar(0x25CF)), *swatch);
        if (includeLabelName)
            text += piece(QStringLiteral(" ") + ColorClasses::current().name(colorClass).value_or(QString()),
                          SystemColors::secondaryLabel());
    }
    if (photo.isTagged())
        text = separated(text) + piece(QString(QChar(0x2713)) + QStringLiteral(" Tagged"), SystemColors::teal());
    if (text.isEmpty())
        return text;
    return QStringLiteral("<span style=\"font-size:%1pt; font-weight:500\">%2</span>").arg(size).arg(text);
}

} // namespace Badges
