/*
 * Decodes the preference values held as bytes in `raw`, where the first byte tells the type. The
 * basic readers check that byte and the size and give none for a missing key or another type, so
 * callers need no checks of their own. On top of them stand the readers for particular settings,
 * which add their own rules, such as the number of names required or the characters allowed.
 */
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"

#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "Platform/Text/TextDecoding.h"

#include <QDir>
#include <QtEndian>

#include <cstring>

namespace {

// Photo Mechanic 6's application identifier, which names its preferences folder and file.
const QString applicationId = QStringLiteral("com.camerabits.PhotoMechanic6");
const QString undefinedText = QStringLiteral("(undefined)");

constexpr quint8 boolFalseTag = 1;
constexpr quint8 boolTrueTag = 2;
constexpr quint8 doubleTag = 4;
constexpr quint8 textTag = 7;
// Small integers have no separate payload: the byte is 128 plus the value, which leaves 0 to 127.
constexpr quint8 smallIntBase = 128;

// The placeholder text counts as unset, just like an empty string, so it is not imported as if the
// user had typed it.
bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty() && *text != undefinedText;
}

std::optional<MetadataTemplate> loadedTemplate(const std::optional<QString> &xmp)
{
    if (!xmp)
        return std::nullopt;
    return MetadataTemplate::load(*xmp);
}

} // namespace

QString PM6Settings::defaultPath()
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + applicationId + QLatin1Char('/') + applicationId
           + QStringLiteral(".prefsdb");
}

// Gives the text as stored, empty or placeholder included; text() filters those out. The bytes 7,
// 5, "Hello" read as tag, length and content.
std::optional<QString> PM6Settings::string(const QString &key) const
{
    const auto found = raw.constFind(key);
    if (found == raw.constEnd() || found->isEmpty() || quint8(found->at(0)) != textTag)
        return std::nullopt;
    const QByteArray &value = *found;

    // The byte count, unsigned LEB128: 7 bits a byte, least significant group first.
    quint64 length = 0;
    qsizetype at = 1;
    // The bytes AC 02 give 44 + (2 << 7) = 300. Groups from bit 64 on are read but not added, as
    // shifting a 64-bit value that far is undefined.
    for (int shift = 0; at < value.size(); shift += 7) {
        const quint8 byte = quint8(value.at(at++));
        if (shift < 64)
            length |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    // Compares with the bytes left instead of adding to `at`, so a huge length cannot overflow.
    if (length > quint64(value.size() - at))
        return std::nullopt;
    return TextDecoding::utf8(value.mid(at, qsizetype(length)));
}

std::optional<QString> PM6Settings::text(const QString &key) const
{
    const std::optional<QString> value = string(key);
    return isSet(value) ? value : std::nullopt;
}

// The tag is itself the value, so a boolean is exactly one byte. A missing key yields an empty
// array and fails the size test.
std::optional<bool> PM6Settings::boolValue(const QString &key) const
{
    const QByteArray value = raw.value(key);
    if (value.size() != 1)
        return std::nullopt;
    if (quint8(value.at(0)) == boolFalseTag)
        return false;
    if (quint8(value.at(0)) == boolTrueTag)
        return true;
    return std::nullopt;
}

std::optional<int> PM6Settings::intValue(const QString &key) const
{
    const QByteArray value = raw.value(key);
    if (value.size() != 1 || quint8(value.at(0)) < smallIntBase)
        return std::nullopt;
    // 131 gives 3.
    return quint8(value.at(0)) - smallIntBase;
}

std::optional<double> PM6Settings::doubleValue(const QString &key) const
{
    const QByteArray value = raw.value(key);
    if (value.size() != 1 + qsizetype(sizeof(double)) || quint8(value.at(0)) != doubleTag)
        return std::nullopt;
    // Stored least significant byte first; the conversion gives the right bits on any host, and
    // memcpy turns them into a double without breaking aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(value.constData() + 1);
    double number;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

std::optional<QString> PM6Settings::codeDelimiter() const
{
    const QByteArray value = raw.value(QStringLiteral("CodeReplacementsDelimiter"));
    if (value.isEmpty() || quint8(value.at(0)) < smallIntBase)
        return std::nullopt;
    // The number is a character code: 189 gives 61, which is "=". It is taken only if it is among
    // the delimiters offered here.
    const QString delimiter(QChar(quint8(value.at(0)) - smallIntBase));
    if (!CodeReplacements::delimiterChoices().contains(delimiter))
        return std::nullopt;
    return delimiter;
}

std::optional<QStringList> PM6Settings::colorClassNames() const
{
    QStringList names;
    for (int number = 1; number <= 8; ++number) {
        const std::optional<QString> name = string(QStringLiteral("ColorClass%1Label").arg(number));
        if (isSet(name))
            names.append(*name);
    }
    // A name's position is its class number, so a gap would shift the later names; with seven of
    // eight set the result is none.
    if (names.size() != 8)
        return std::nullopt;
    return names;
}

QStringList PM6Settings::thumbnailLabels() const
{
    static const QStringList keys = {QStringLiteral("ThumbnailLabelOne"), QStringLiteral("ThumbnailLabelTwo"),
                                     QStringLiteral("ThumbnailLabelThree")};
    const int count = intValue(QStringLiteral("NumberOfThumbnailLabels")).value_or(1);
    QStringList labels;
    // A stored count of 2 reads the first two keys, 0 reads none, and a count above three still
    // stops at three. Unset labels are skipped, so the list may be shorter than the count.
    for (const QString &key : keys.mid(0, count)) {
        const std::optional<QString> label = string(key);
        if (isSet(label))
            labels.append(*label);
    }
    return labels;
}

std::optional<MetadataTemplate> PM6Settings::metadataTemplate() const
{
    return loadedTemplate(text(QStringLiteral("IPTCStationeryPadXMP")));
}

std::optional<MetadataTemplate> PM6Settings::ingestTemplate() const
{
    return loadedTemplate(text(QStringLiteral("IngestIPTCStationeryPadData")));
}
