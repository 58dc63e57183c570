/*
 * Turns the text of the mount table into entries and finds which of them holds a path. parse cuts
 * the bytes into lines and hands each to parseLine, which picks fields by position and decodes the
 * escaped ones; containing then applies the path test of holds to the list. Nothing is kept
 * between calls, and the pointer containing returns points into the caller's list, so that list
 * must outlive it.
 */
#include "Platform/Drives/MountTable.h"

#include <QFile>

namespace MountTable {

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel escapes space, tab, line feed and backslash in paths as "\ooo".
QString unescaped(const QByteArray &field)
{
    // Bytes are gathered first and decoded together at the end, so a character of several bytes is
    // decoded whole.
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 because "\377" is the largest value a byte holds. "\040"
        // gives 0 << 6 | 4 << 3 | 0 = 32, a space; a backslash without three such digits stays as
        // it is.
        const bool escape = field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3'
            && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3]);
        if (!escape) {
            bytes += field[i];
            continue;
        }
        bytes += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
        i += 3;
    }
    return QFile::decodeName(bytes);
}

bool toInt(const QByteArray &field, int *value)
{
    bool ok = false;
    *value = field.toInt(&ok);
    return ok;
}

// "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
// six fixed fields, any number of optional fields ended by "-", then three more.
bool parseLine(const QByteArray &line, Entry *entry)
{
    const QList<QByteArray> fields = line.split(' ');
    // Starting at 6 keeps a "-" among the fixed fields from being taken for the separator. In the
    // line above it is found at 7, so the type is field 8 and the source field 9.
    const qsizetype separator = fields.indexOf("-", 6);
    if (fields.size() < 10 || separator < 0 || fields.size() < separator + 3)
        return false;
    if (!toInt(fields[0], &entry->mountId) || !toInt(fields[1], &entry->parentId))
        return false;
    entry->device = QString::fromLatin1(fields[2]);
    entry->root = unescaped(fields[3]);
    entry->mountPoint = unescaped(fields[4]);
    entry->options = QString::fromLatin1(fields[5]);
    entry->fileSystemType = unescaped(fields[separator + 1]);
    entry->source = unescaped(fields[separator + 2]);
    return entry->mountPoint.startsWith(QLatin1Char('/'));
}

} // namespace

QList<Entry> parse(const QByteArray &mountInfo)
{
    QList<Entry> entries;
    for (const QByteArray &line : mountInfo.split('\n')) {
        Entry entry;
        if (parseLine(line, &entry))
            entries.append(entry);
    }
    return entries;
}

bool holds(const QString &mountPoint, const QString &canonicalPath)
{
    if (mountPoint == QStringLiteral("/"))
        return true;
    // The character after the prefix must be a slash: "/mnt/usb" holds "/mnt/usb/a" but not
    // "/mnt/usb2". Comparing sizes first keeps at() inside the string.
    return canonicalPath.startsWith(mountPoint)
        && (canonicalPath.size() == mountPoint.size() || canonicalPath.at(mountPoint.size()) == QLatin1Char('/'));
}

const Entry *containing(const QList<Entry> &entries, const QString &canonicalPath)
{
    const Entry *best = nullptr;
    for (const Entry &entry : entries) {
        if (holds(entry.mountPoint, canonicalPath) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    }
    return best;
}

} // namespace MountTable
