#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

class Defaults;

namespace Variables {
struct Context;
}

// The code-replacement tables: short codes that photographers type between two delimiter
// characters ("=h23=") and the long texts that take their place, read from tab-separated
// text files that the user keeps anywhere on disk and lists (with a switch per file) in
// the settings. One parsed table per file, re-read when the file's modification time
// changes; the tables of files that were removed from the list stay in memory, unused.
//
// Nothing here throws or reports: a missing, unreadable or undecodable file contributes
// nothing (or keeps the table it had), and what can't be expanded stays as typed.
//
// Threads: every member may be called from any thread. One lock (not re-entrant) guards
// the tables; reload() holds it while it reads and parses files, lookups while they
// search. The file list and the delimiter are read from the settings without it.
class CodeReplacements
{
public:
    // One code-replacement file of the user's list.
    struct FileEntry
    {
        QString path; // absolute
        bool enabled = true;

        QJsonObject toJson() const;
        // Both keys required with their types; none otherwise.
        static std::optional<FileEntry> fromJson(const QJsonObject &object);
        friend bool operator==(const FileEntry &, const FileEntry &) = default;
    };

    // The definitions of hot codes ("[serial.owner]") of one hot space of one file.
    struct HotSpace
    {
        QStringList generators; // templates whose expansion is looked up as a code
        QStringList names;      // lower case; element 0 names replacement 1
        QStringList defaults;   // per name, used when no generator finds a row
        friend bool operator==(const HotSpace &, const HotSpace &) = default;
    };

    // One file's parsed table.
    struct Table
    {
        // The file's modification time when the table was made, in nanoseconds since the
        // epoch (a whole-second or millisecond time would miss a save within the same
        // tick); absent when the file's attributes could not be read.
        std::optional<qint64> mtime;
        // Code as written (case kept) to its replacements; element 0 is replacement 1.
        QHash<QString, QStringList> rows;
        // Lower-cased column name to its number: 0 the code, 1 replacement 1, ...
        QHash<QString, int> columns;
        // Lower-cased hot-space name ("" for the unnamed one) to its definitions.
        QHash<QString, HotSpace> hot;
    };

    static const QString filesKey;     // "codeReplacementFiles"
    static const QString delimiterKey; // "codeReplacementDelimiter"
    // The delimiters the settings window offers, in its order.
    static const QStringList &delimiterChoices();

    // The process-wide table, reading the standard settings.
    static CodeReplacements &shared();
    // A table reading `settings`, which must outlive it.
    explicit CodeReplacements(Defaults &settings);

    CodeReplacements(const CodeReplacements &) = delete;
    CodeReplacements &operator=(const CodeReplacements &) = delete;

    // The store the list and the delimiter live in; its changed(filesKey) tells every view
    // of the list that it changed.
    Defaults &settings() const { return m_settings; }

    // The stored list; the empty list when it is absent or any entry doesn't decode.
    QList<FileEntry> files() const;
    // Stores the list; does not reload (callers reload(true) after it).
    void setFiles(const QList<FileEntry> &files);

    // The stored delimiter when it is exactly one character, else "=".
    QString delimiter() const;
    // Stores `delimiter` when it is exactly one character, else "=".
    void setDelimiter(const QString &delimiter);

    // Brings the tables of the enabled files up to date: a file is read again when its
    // modification time changed, when it has no table yet, or when `force` is set. A
    // file that can't be read or decoded keeps its old table. Never call with the lock held.
    void reload(bool force);

    // One file's text to its table (mtime absent). Pure.
    static Table parse(const QString &text);

    // The replacement of `code` (exact, case-sensitive) in `column`: absent or empty
    // selects replacement 1, a decimal number counts from the code's column, any other
    // text names a column of the file's header (any case). The enabled file lowest in the
    // list that has the code decides, even when it lacks the column.
    std::optional<QString> lookup(const QString &code, const std::optional<QString> &column = std::nullopt);

    // Every distinct non-empty replacement of the enabled files, for suggestions.
    QStringList allReplacements();

    // `text` with its hot codes (only with a photo's `context`) and then its delimited
    // codes replaced; with a context, variables inside a code choose the code ("=cam{serialnum}=").
    // Replacements are not scanned again; what can't be expanded stays as typed.
    QString expand(const QString &text, const Variables::Context *context = nullptr);

    // The hot-code pass alone: "[name]" or "[space.name]" gets the value that the hot
    // space's generators find for the photo, or its default; a name that no enabled file
    // defines stays in its brackets.
    QString expandHot(const QString &text, const Variables::Context &context);

    // The first of the "|"-separated alternatives of a default whose expansion is not
    // blank, else the last one's expansion.
    static QString fallback(const QString &text, const Variables::Context &context);

private:
    // Copies of the tables of the enabled files, from the last entry of the list to the
    // first. Takes the lock; reloads first.
    QList<Table> enabledTables();
    static std::optional<QString> hotValue(const QString &name, const Variables::Context &context,
                                           const QList<Table> &tables);

    Defaults &m_settings;
    std::mutex m_lock; // guards m_tables
    QHash<QString, Table> m_tables;
};
