#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The template-variable engine: fills tokens written in braces ("{model}", "{datesort}",
// "{caption:0,40}") in a text for one photo. A name it does not know stays in the text as
// typed.
//
// Threads: every function may run on any thread, several at a time. The tables are built
// once, on first use, and never change.
namespace Variables {

// ---- Vocabulary ---------------------------------------------------------------------------

// Short names users may type for variables ("mn" for "month"); replaced once, never
// looked up again.
const QHash<QString, QString> &aliases();
// Names that give the empty text, rather than staying as typed, when the photo lacks the fact.
const QSet<QString> &exifOnly();

// A titled group of the variables that menus and panels offer for insertion.
struct CatalogueGroup
{
    QString title;
    QStringList names;
    friend bool operator==(const CatalogueGroup &, const CatalogueGroup &) = default;
};

const QList<CatalogueGroup> &catalogue();
// The catalogue as the ingest window offers it: eight of its groups, some cut down.
QList<CatalogueGroup> ingestCatalogue();

// Variable name to the IPTC field whose value it gives.
const QHash<QString, QString> &iptcVariables();
// IPTC date-part name to the date keyword it formats ("iptcyear4" to "year4").
const QHash<QString, QString> &iptcDateParts();
// The names of the user's own variables, kept in the settings, in the panel's order.
const QStringList &userKeys();

// ---- Pieces of the engine ------------------------------------------------------------------

// Applies a token's modifier text: first a character range ("0,4", "-4", "2", "0,-4"),
// then, in the order written, "lc", "UC", "PC" (lower, upper, capitalised words) and a
// final "tr:search/replacement" with a backslash escaping the next character. Unknown pieces are
// ignored; a range with no number leaves the value whole.
QString modify(const QString &value, const QString &modifiers);

// A date keyword ("datesort", "monthname", "time"...) of `date`, with the locale
// "en_US_POSIX" and the current time zone; "date" gives the user's short date style.
// None for an unknown keyword or an absent date.
std::optional<QString> dateParts(const QString &keyword, const std::optional<QDateTime> &date);
// `date` with a Unicode date pattern, "en_US_POSIX" and the current time zone.
std::optional<QString> fmt(const std::optional<QDateTime> &date, const QString &pattern);
// The month as the Associated Press writes it: "Jan.", "March", "Sept.".
std::optional<QString> apMonth(const std::optional<QDateTime> &date);
// "iptctime" (hours, minutes, seconds and zone offset) and the IPTC date-part names of
// `date`; none for other names or an absent date.
std::optional<QString> iptcDateValue(const QString &name, const std::optional<QDateTime> &date);

// Whether a token of `text` needs the photo's IPTC values, judged by its name alone, so a
// caller can skip reading them.
bool usesIPTC(const QString &text);
// The IPTC field behind a variable name or alias, in any case.
std::optional<QString> iptcField(const QString &name);

// ---- Process state -----------------------------------------------------------------------

// The user's own variables ("jobname", "clientname"...), read afresh from the settings
// ("userVariables") at every call: the empty dictionary when absent or not all texts.
QMap<QString, QString> userVariables();
// Replaces the whole dictionary.
void setUserVariables(const QMap<QString, QString> &values);

// What {clipboardtext} shows: the provider's text. The core never touches the clipboard
// itself (it may expand on any thread); the application installs, at launch, a provider
// that gives text it keeps up to date on the GUI thread. Until then: the empty text.
QString clipboardText();
void setClipboardProvider(std::function<QString()> provider);

} // namespace Variables
