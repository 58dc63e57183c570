/*
 * Writes a list of hashed files as XML and reads such a list back. mhl() drops empty files, sorts
 * the rest by path and writes one hash element for each after a block about the user, host and
 * tool. mhlFiles() walks the same elements and gives each to hashEntry(), which must leave the
 * reader at that element's end for the walk to go on. Path, size, modification date and hash make
 * the round trip; the rest is written but not read.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Support/FileName.h"

#include <QSysInfo>
#include <QXmlStreamReader>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace VideoProject {

namespace {

QString xmlTextEscaped(QString text)
{
    // The ampersand goes first: replaced last, it would escape again the ones that &lt; and &gt;
    // bring in.
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

QString dateText(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

QString loginName()
{
    // The account of the effective user comes first; the environment is asked only when the system
    // has no entry for it.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QString mhl(const QString &, const QList<HashedFile> &files, const QDateTime &started, const QDateTime &finished,
            const QString &tool)
{
    QList<HashedFile> listed;
    // A list of hashes has no place for an empty file (sizes are positive); the report
    // still counts it.
    std::copy_if(files.begin(), files.end(), std::back_inserter(listed), [](const HashedFile &file) { return file.size > 0; });
    std::stable_sort(listed.begin(), listed.end(),
                     [](const HashedFile &a, const HashedFile &b) { return FileName::plainLess(a.path, b.path); });
    // Each entry's hash date is this same finishing time, not the moment its own hash was made.
    const QString finishedText = dateText(finished);
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hashlist version=\"1.1\">\n  <creatorinfo>\n");
    text += QStringLiteral("    <username>") + xmlTextEscaped(loginName()) + QStringLiteral("</username>\n");
    text += QStringLiteral("    <hostname>") + xmlTextEscaped(QSysInfo::machineHostName()) + QStringLiteral("</hostname>\n");
    text += QStringLiteral("    <tool>") + xmlTextEscaped(tool) + QStringLiteral("</tool>\n");
    text += QStringLiteral("    <startdate>") + dateText(started) + QStringLiteral("</startdate>\n");
    text += QStringLiteral("    <finishdate>") + finishedText + QStringLiteral("</finishdate>\n  </creatorinfo>\n");
    for (const HashedFile &file : listed) {
        text += QStringLiteral("  <hash>\n    <file>") + xmlTextEscaped(file.path) + QStringLiteral("</file>\n");
        text += QStringLiteral("    <size>") + QString::number(file.size) + QStringLiteral("</size>\n");
        text += QStringLiteral("    <lastmodificationdate>") + dateText(file.modified) + QStringLiteral("</lastmodificationdate>\n");
        // Sixteen digits with leading zeros, so 255 is written as 00000000000000ff; hashEntry()
        // reads it back in base 16.
        text += QStringLiteral("    <xxhash64be>") + QString::asprintf("%016llx", (unsigned long long)file.xxh64)
                + QStringLiteral("</xxhash64be>\n");
        text += QStringLiteral("    <hashdate>") + finishedText + QStringLiteral("</hashdate>\n  </hash>\n");
    }
    return text + QStringLiteral("</hashlist>\n");
}

namespace {

// One <hash> element's members, read up to its end.
std::optional<HashedFile> hashEntry(QXmlStreamReader &xml)
{
    HashedFile file;
    bool sized = false;
    bool hashed = false;
    while (xml.readNextStartElement()) {
        // Reading the text moves to the member's end tag, which has the same name, so name() still
        // fits below. Members with no branch here, such as hashdate, are passed over by this too.
        const QString text = xml.readElementText();
        if (xml.name() == QLatin1String("file")) {
            file.path = text;
        } else if (xml.name() == QLatin1String("size")) {
            file.size = text.toLongLong(&sized);
        } else if (xml.name() == QLatin1String("lastmodificationdate")) {
            file.modified = QDateTime::fromString(text, Qt::ISODate);
        } else if (xml.name() == QLatin1String("xxhash64be")) {
            file.xxh64 = text.toULongLong(&hashed, 16);
        }
    }
    // The flags tell a missing or unreadable number from a real zero.
    if (file.path.isEmpty() || !sized || !hashed || !file.modified.isValid())
        return std::nullopt;
    return file;
}

} // namespace

QList<HashedFile> mhlFiles(const QString &text)
{
    QXmlStreamReader xml(text);
    QList<HashedFile> files;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("hashlist"))
        return files;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("hash")) {
            xml.skipCurrentElement();
            continue;
        }
        // An incomplete entry is left out and the others still count.
        if (const std::optional<HashedFile> file = hashEntry(xml))
            files.append(*file);
    }
    // Broken XML, such as a list cut off halfway, voids the entries already read, so a part is not
    // taken for the whole list.
    return xml.hasError() ? QList<HashedFile>{} : files;
}

} // namespace VideoProject
