/*
 * Turns date text into QDateTime and back, and works out the capture time to put into a blank date
 * field. readDate and iptcDate share one pattern and locale, so text written by one can be read by
 * the other.
 */
#include "Korvelo/MetadataWindows/Info/InfoModel.h"

#include "KorveloCore/Support/DateText.h"
#include "Platform/Settings/Defaults.h"

namespace {

const QString iptcPattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
constexpr const char *iptcLocale = "en_US_POSIX";
constexpr qsizetype iptcLength = 19; // "2024-05-01T14:03:22"

// Spaces, the other Unicode space separators and tabs; a line break is text.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QDateTime> InfoModel::readDate(const QString &text)
{
    const QString trimmed = trimmedOfBlanks(text);
    // Only the first 19 characters count: "2024-05-01T14:03:22+02:00" is read without its offset,
    // and "2024-05-01", with 10, is no date.
    if (trimmed.size() < iptcLength)
        return std::nullopt;
    return DateText::parse(trimmed.left(iptcLength), iptcPattern, iptcLocale);
}

QString InfoModel::iptcDate(const QDateTime &moment)
{
    return DateText::format(moment, iptcPattern, iptcLocale);
}

QString InfoModel::shownDate(const QDateTime &moment)
{
    return DateText::mediumDateTime(moment);
}

std::optional<QString> InfoModel::capturedFill(int index, const std::optional<QString> &current) const
{
    // An unset switch counts as off.
    if (!Defaults::standard().boolValue(fillDateKey).value_or(false))
        return std::nullopt;
    // Text of blanks alone counts as empty and may be filled; a lone line break counts as text and
    // stops the fill.
    if (current && !trimmedOfBlanks(*current).isEmpty())
        return std::nullopt;
    const std::optional<Variables::Context> photo = context(index);
    if (!photo || !photo->info.captureDate)
        return std::nullopt;
    // Whole seconds: the field has no room for more.
    const QDateTime captured = *photo->info.captureDate;
    return iptcDate(captured.addMSecs(-captured.time().msec()));
}
