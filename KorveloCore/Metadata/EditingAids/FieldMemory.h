#pragma once

#include "Platform/Settings/Defaults.h"
#include "Platform/Errors/Error.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Typing help for the metadata fields: per field, the values the user saved and the
// values last entered, and completion of what is being typed from those, from words the
// caller adds and from a word list file of the user's choosing (one entry a line, the
// form of Photo Mechanic's autocomplete files). Also the settings of this help and the
// fields' text size.
//
// Everything remembered lives in the settings under "fieldMemory" as JSON, keyed by field
// id. Entries that don't decode are passed over when reading and kept when writing, and
// a field whose entry doesn't decode is not changed, so nothing a damaged or newer
// settings file holds is lost to the next save.
//
// Threads: the main thread only. Each change reads, changes and writes the whole stored
// map without a lock, and the word list cache has none.
namespace FieldMemory {

struct Lists
{
    QStringList saved;  // saved by the user, in the order added
    QStringList recent; // last entered, newest first, at most 12

    QJsonObject toJson() const;
    // Both keys required, each an array of strings.
    static std::optional<Lists> fromJson(const QJsonValue &value);
    friend bool operator==(const Lists &, const Lists &) = default;
};

// A completion: the whole candidate and the part that completes the typed fragment.
struct Completion
{
    QString full;
    QString rest;
    friend bool operator==(const Completion &, const Completion &) = default;
};

inline const QString memoryKey = QStringLiteral("fieldMemory");
inline const QString suggestKey = QStringLiteral("fieldSuggest");
inline const QString listsKey = QStringLiteral("fieldLists");
inline const QString lettersKey = QStringLiteral("fieldSuggestLetters");
inline const QString codesKey = QStringLiteral("fieldSuggestCodes");
inline const QString listFileKey = QStringLiteral("fieldSuggestFile");
inline const QString listStyleKey = QStringLiteral("fieldSuggestPMList");
inline const QString textSizeKey = QStringLiteral("fieldTextSize");

// ---- Settings, read on every use ----------------------------------------------------------

// Completion as the user types (default on).
bool suggestOn(const Defaults &settings = Defaults::standard());
// Each field offers its saved and recent values as a list (default on).
bool listOn(const Defaults &settings = Defaults::standard());
// The shortest fragment that is completed: 2 by default, at least 1.
int minLetters(const Defaults &settings = Defaults::standard());
// Whether the panels offer the code-replacement texts as candidates (default on).
bool useCodes(const Defaults &settings = Defaults::standard());
// The word list file; none when unset.
std::optional<QString> listFile(const Defaults &settings = Defaults::standard());
// Matches offered as a list to choose from rather than as one completion (default off).
bool listStyle(const Defaults &settings = Defaults::standard());
// The fields' text size in points: 12 by default, kept within 11 to 24.
double textSize(const Defaults &settings = Defaults::standard());

// ---- Remembered values ------------------------------------------------------------------------

QMap<QString, Lists> load(const Defaults &settings = Defaults::standard());
// Stores `map` as the whole memory; stored entries that don't decode are kept.
void save(const QMap<QString, Lists> &map, Defaults &settings = Defaults::standard());
QStringList saved(const QString &field, const Defaults &settings = Defaults::standard());
QStringList recent(const QString &field, const Defaults &settings = Defaults::standard());
// Values trimmed of spaces and tabs, empty ones dropped, duplicates kept.
void setSaved(const QString &field, const QStringList &values, Defaults &settings = Defaults::standard());
// Appends the trimmed value unless it is empty or already saved.
void addSaved(const QString &field, const QString &value, Defaults &settings = Defaults::standard());
// Puts the trimmed value first among the recent ones (once), keeping 12; values that are
// empty or longer than 400 characters are not remembered.
void remember(const QString &field, const QString &value, Defaults &settings = Defaults::standard());

// ---- The word list file ---------------------------------------------------------------------------

// A word list that can't be used: unreadable, too large, or not text.
class ListFileError : public Korvelo::Error
{
public:
    using Korvelo::Error::Error;
};

// The entries of a word list file: lines trimmed of spaces and tabs, without empty lines
// and "//" comments. For the settings window, to tell the user why a file can't serve.
// Throws ListFileError.
QStringList readListFile(const QString &path);

// The entries of the word list file in the settings, read again only when its path or
// modification time changes; empty when there is none or it can't be used.
QStringList fileLines(const Defaults &settings = Defaults::standard());

// ---- Completion ---------------------------------------------------------------------------------

// The fragments of a typed text that may be completed: the whole text, then what follows
// each separator (white space, ",", "(", "-") met walking back from the end, up to six,
// stopping after a line break.
QStringList typedStarts(const QString &text);

// What to add to `text`: the rest of the first candidate that is longer than a fragment
// and begins with it in any letter case, trying the fragments in order and skipping those
// shorter than `minLetters` characters or beginning with a space.
std::optional<QString> complete(const QString &text, const QStringList &candidates, int minLetters);

// Up to `limit` completions for the first fragment that has any, candidates that are the
// same in lower case counted once.
QList<Completion> completions(const QString &text, const QStringList &candidates, int minLetters, int limit);

// complete() over the field's saved and recent values, `extra` and the word list, when
// completion is on.
std::optional<QString> suggestion(const QString &field, const QString &text, const QStringList &extra,
                                  const Defaults &settings = Defaults::standard());
QList<Completion> suggestions(const QString &field, const QString &text, const QStringList &extra, int limit,
                              const Defaults &settings = Defaults::standard());

} // namespace FieldMemory
