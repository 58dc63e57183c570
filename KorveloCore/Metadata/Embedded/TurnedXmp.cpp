/*
 * Trades pairs of numbers in the text of an XMP packet by pattern matching, without parsing the
 * XML. For each pair, both numbers are located before either is changed, and then just their
 * digits are overwritten, so markup, quotes and spacing stay as they were.
 */
#include "KorveloCore/Metadata/Embedded/TurnedXmp.h"

#include "KorveloCore/Imaging/Orientation.h"

#include <QRegularExpression>

#include <optional>

namespace TurnedXmp {

namespace {

// Where a property's whole number stands: name="N", name='N' or <name>N</name>.
std::optional<QRegularExpressionMatch> valueOf(const QString &packet, const QString &name)
{
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression property(QStringLiteral("(?:\\b%1\\s*=\\s*[\"']|<%1>\\s*)(?<value>\\d+)").arg(escaped));
    const QRegularExpressionMatch match = property.match(packet);
    return match.hasMatch() ? std::optional(match) : std::nullopt;
}

QString withTraded(QString packet, const QString &first, const QString &second)
{
    const std::optional<QRegularExpressionMatch> a = valueOf(packet, first);
    const std::optional<QRegularExpressionMatch> b = valueOf(packet, second);
    if (!a || !b)
        return packet;
    // The later one first, so that the earlier one's place still holds.
    const bool aFirst = a->capturedStart(u"value") < b->capturedStart(u"value");
    const QRegularExpressionMatch &earlier = aFirst ? *a : *b, &later = aFirst ? *b : *a;
    const QString earlierValue = earlier.captured(u"value"), laterValue = later.captured(u"value");
    // With "4000" at 10 and "800" at 40, writing "4000" at 40 leaves position 10 valid; writing
    // "800" at 10 first would move the other number to 39.
    packet.replace(later.capturedStart(u"value"), later.capturedLength(u"value"), earlierValue);
    packet.replace(earlier.capturedStart(u"value"), earlier.capturedLength(u"value"), laterValue);
    return packet;
}

} // namespace

QString turned(const QString &packet, int orientation)
{
    if (!Orientation::fromExif(orientation).swapsSides())
        return packet;
    const QString dimensions = withTraded(packet, QStringLiteral("exif:PixelXDimension"), QStringLiteral("exif:PixelYDimension"));
    // Searches the result of the first trade afresh, since numbers of different lengths may have
    // shifted the text between them.
    return withTraded(dimensions, QStringLiteral("tiff:ImageWidth"), QStringLiteral("tiff:ImageLength"));
}

} // namespace TurnedXmp
