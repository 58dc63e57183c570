/*
 * Finds the XML sidecar beside a clip and reads the camera's model, serial and recording date from
 * it. sonyXML() picks the file by its name, utf8Text() loads it and parseSonyXML() takes out the
 * values with attribute(). Only the model is required. Whatever goes wrong with the file ends in
 * none, on which identity() turns to the clip itself.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Support/FileName.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace VideoProject {

namespace {

// A camera writes a few kilobytes; anything far larger is not its sidecar.
constexpr qint64 largestSidecar = 4 * 1024 * 1024;

// A plain text search, as cameras write these files in one fixed shape: the first
// `<element ` tag, and in it the first `name="…"`.
std::optional<QString> attribute(const QString &text, const QString &element, const QString &name)
{
    // The space after the name keeps a search for Device from stopping at a longer name such as
    // <DeviceInfo.
    const qsizetype tag = text.indexOf(QLatin1Char('<') + element + QLatin1Char(' '));
    if (tag < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1Char('>'), tag);
    // The search stays within this one tag, so an attribute of the same name in a later element
    // isn't taken for it. Without a closing bracket it runs to the end of the text.
    const QString inside = end < 0 ? text.mid(tag) : text.mid(tag, end - tag);
    const QString opening = name + QStringLiteral("=\"");
    const qsizetype start = inside.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + opening.size();
    const qsizetype close = inside.indexOf(QLatin1Char('"'), valueStart);
    if (close < 0)
        return std::nullopt;
    return inside.mid(valueStart, close - valueStart);
}

std::optional<QString> utf8Text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestSidecar)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Bytes that aren't UTF-8 refuse the whole file, rather than put replacement characters into a
    // model or serial.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<SonyXML> parseSonyXML(const QString &text)
{
    const std::optional<QString> model = attribute(text, QStringLiteral("Device"), QStringLiteral("modelName"));
    if (!model || model->isEmpty())
        return std::nullopt;
    SonyXML sony;
    sony.model = *model;
    // The serial may stay empty; identity() then uses the model in its place.
    sony.serial = attribute(text, QStringLiteral("Device"), QStringLiteral("serialNo")).value_or(QString());
    if (const std::optional<QString> value = attribute(text, QStringLiteral("CreationDate"), QStringLiteral("value"))) {
        // Text that ends in Z or +02:00 brings its own offset and is kept; without one Qt reads it
        // as local time, and the date stays empty.
        const QDateTime date = QDateTime::fromString(*value, Qt::ISODate);
        // A date without its zone can't be placed on the day's clock.
        if (date.isValid() && date.timeSpec() != Qt::LocalTime)
            sony.date = date;
    }
    return sony;
}

std::optional<SonyXML> sonyXML(const QString &clip)
{
    const QString folder = FileName::folder(clip);
    // For the stem C0001 the prefix is C0001M, which fits C0001M01.XML. Both sides are put in
    // upper case, so the case of the names doesn't matter.
    const QString prefix = FileName::stem(clip).toUpper() + QLatin1Char('M');
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString upper = entry.toUpper();
        if (!upper.startsWith(prefix) || !upper.endsWith(QStringLiteral(".XML")))
            continue;
        const std::optional<QString> text = utf8Text(folder + QLatin1Char('/') + entry);
        // The first entry that fits decides, even when it can't be read or names no model.
        return text ? parseSonyXML(*text) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace VideoProject
