/*
 * Replaces short codes with texts from tables the user keeps in files. The list of files and the
 * delimiter live in the settings, while parsed tables are held in memory by path, under one lock.
 * Both lookup and allReplacements first call reload, which parses enabled files that are new or
 * have changed, and then lock the tables to search them. As reload takes that same lock, they call
 * it before taking it themselves.
 */
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"

#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Text/Graphemes.h"
#include "Platform/Text/NumberText.h"
#include "Platform/Text/TextDecoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <sys/stat.h>

const QString CodeReplacements::filesKey = QStringLiteral("codeReplacementFiles");
const QString CodeReplacements::delimiterKey = QStringLiteral("codeReplacementDelimiter");

namespace {

const QString defaultDelimiter = QStringLiteral("=");

// Counts characters as a reader sees them, so a letter with a combining accent is one although it
// takes several code units.
bool isOneCharacter(const QString &text)
{
    return Graphemes::count(text) == 1;
}

// Nanoseconds since the epoch, so two saves within one second can still be told apart: 5 s and 20
// ns give 5000000020.
std::optional<qint64> modificationTime(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure. Without this check half a file could
    // replace a complete table.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return TextDecoding::userText(bytes);
}

// The position of a replacement that a column asks for: absent or empty selects
// replacement 1; a signed decimal number counts from the code's own column; anything
// else names a column of the table's header. None for a name the table lacks.
std::optional<qint64> columnNumber(const std::optional<QString> &column, const CodeReplacements::Table &table)
{
    if (!column || column->isEmpty())
        return 1;
    // Numbers are tried before names, so a column headed "2" is reached by position. Zero and
    // negative numbers pass through here and are turned down by the range check in lookup.
    if (const std::optional<qint64> number = NumberText::toInteger(*column))
        return number;
    const auto named = table.columns.constFind(UnicodeText::canonical(column->toLower()));
    if (named == table.columns.constEnd())
        return std::nullopt;
    return *named;
}

} // namespace

// ---- FileEntry --------------------------------------------------------------------------

QJsonObject CodeReplacements::FileEntry::toJson() const
{
    return QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("enabled"), enabled}};
}

std::optional<CodeReplacements::FileEntry> CodeReplacements::FileEntry::fromJson(const QJsonObject &object)
{
    // Both members must be present with the right type; nothing is filled in by default.
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    if (!path.isString() || !enabled.isBool())
        return std::nullopt;
    return FileEntry{path.toString(), enabled.toBool()};
}

// ---- Settings ---------------------------------------------------------------------------

const QStringList &CodeReplacements::delimiterChoices()
{
    static const QStringList choices = {
        QStringLiteral("="), QStringLiteral("\\"), QStringLiteral("/"),
        QStringLiteral("#"), QStringLiteral("~"), QStringLiteral("^"),
        QStringLiteral("|"), QStringLiteral("`"), QStringLiteral("@"),
    };
    return choices;
}

CodeReplacements &CodeReplacements::shared()
{
    static CodeReplacements instance(Defaults::standard());
    return instance;
}

CodeReplacements::CodeReplacements(Defaults &settings)
    : m_settings(settings)
{
}

QList<CodeReplacements::FileEntry> CodeReplacements::files() const
{
    const std::optional<QByteArray> data = m_settings.dataValue(filesKey);
    if (!data)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return {};
    QList<FileEntry> entries;
    for (const QJsonValue &element : document.array()) {
        const std::optional<FileEntry> entry = FileEntry::fromJson(element.toObject());
        // One malformed entry empties the whole list instead of being skipped. An element that
        // isn't an object ends here too, as toObject() makes it an empty one.
        if (!entry)
            return {};
        entries.append(*entry);
    }
    return entries;
}

void CodeReplacements::setFiles(const QList<FileEntry> &files)
{
    QJsonArray array;
    for (const FileEntry &entry : files)
        array.append(entry.toJson());
    m_settings.setValue(filesKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString CodeReplacements::delimiter() const
{
    const std::optional<QString> stored = m_settings.stringValue(delimiterKey);
    // Checked on reading as well as in setDelimiter, because the stored setting may have been
    // written some other way.
    return stored && isOneCharacter(*stored) ? *stored : defaultDelimiter;
}

void CodeReplacements::setDelimiter(const QString &delimiter)
{
    m_settings.setValue(delimiterKey, isOneCharacter(delimiter) ? delimiter : defaultDelimiter);
}

// ---- Tables -----------------------------------------------------------------------------

void CodeReplacements::reload(bool force)
{
    const QList<FileEntry> entries = files();
    std::scoped_lock lock(m_lock);
    for (const FileEntry &entry : entries) {
        if (!entry.enabled)
            continue;
        // Taken before the text is read. If the file is saved in between, the new text is kept
        // under the old time, and the next reload sees a difference and reads it again; the other
        // order could miss that change.
        const std::optional<qint64> mtime = modificationTime(entry.path);
        const auto known = m_tables.constFind(entry.path);
        if (!force && known != m_tables.constEnd() && known->mtime == mtime)
            continue;
        const std::optional<QString> text = readText(entry.path);
        // A file that can't be read now keeps the table from its last good reading, since just the
        // insert below replaces it.
        if (!text)
            continue;
        Table table = parse(*text);
        table.mtime = mtime;
        m_tables.insert(entry.path, std::move(table));
    }
}

std::optional<QString> CodeReplacements::lookup(const QString &code, const std::optional<QString> &column)
{
    reload(false);
    const QList<FileEntry> entries = files();
    const QString key = UnicodeText::canonical(code);
    std::scoped_lock lock(m_lock);
    // Goes from the last file to the first, so when two enabled files define the same code, the
    // one listed later wins.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (!entry->enabled)
            continue;
        const auto table = m_tables.constFind(entry->path);
        if (table == m_tables.constEnd())
            continue;
        const auto row = table->rows.constFind(key);
        if (row == table->rows.constEnd())
            continue;
        const std::optional<qint64> number = columnNumber(column, *table);
        // The first table found to hold the code settles the answer: an unknown column or a number
        // out of range gives nothing, and earlier files aren't tried. Positions start at 1, so a
        // row of two replacements accepts 1 and 2 and refuses 3.
        if (!number || *number < 1 || *number > row->size())
            return std::nullopt;
        return row->at(*number - 1);
    }
    return std::nullopt;
}

QStringList CodeReplacements::allReplacements()
{
    reload(false);
    const QList<FileEntry> entries = files();
    QStringList result;
    QSet<QString> listed;
    std::scoped_lock lock(m_lock);
    for (const FileEntry &entry : entries) {
        const auto table = m_tables.constFind(entry.path);
        // Tables of files switched off since they were loaded stay in memory, so finding a table
        // isn't enough; the entry must be enabled too.
        if (!entry.enabled || table == m_tables.constEnd())
            continue;
        for (const QStringList &replacements : table->rows) {
            for (const QString &replacement : replacements) {
                // Repeats are recognised by their canonical form, but the text is listed in the
                // spelling met first.
                const QString key = UnicodeText::canonical(replacement);
                if (replacement.isEmpty() || listed.contains(key))
                    continue;
                listed.insert(key);
                result.append(replacement);
            }
        }
    }
    return result;
}
