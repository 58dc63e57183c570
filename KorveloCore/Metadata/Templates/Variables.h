#pragma once

#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Metadata/PhotoInfo.h"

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

// Everything a variable can show about one photo in one operation. A value; the caller
// makes one per photo and fills what its operation knows (a batch its index and total, a
// numbering operation the sequence text, an ingest its sequence text).
struct Context
{
    // The colour classes start as ColorClasses::current(); everything else at its default.
    Context(QString url, PhotoInfo info, qint64 rating = 0, qint64 colorClass = 0, bool tagged = false);

    QString url; // the photo's file, absolute
    PhotoInfo info;
    qint64 rating = 0;
    qint64 colorClass = 0; // 1 to 8, 0 for none
    bool tagged = false;
    ColorClasses colorClasses;
    std::optional<QString> seqn; // absent leaves {seqn} in the text for a later stage
    QMap<QString, QString> iptc; // IPTC values by field id ("Headline", "Date Created")
    qint64 index = 1;            // the photo's place in the batch, from 1
    qint64 total = 1;
    std::optional<QString> ingestSeq;
};

// ---- Expansion ---------------------------------------------------------------------------

// `text` with every token filled. A token is the text between "{" and the next "}"; what
// the engine does not know stays exactly as written, braces included, and an unclosed
// "{" leaves the rest of the text as it is. `missing` stands in for a known variable
// whose value is empty (when the token has no fallback).
QString evaluate(const QString &text, const Context &context, const std::optional<QString> &missing = std::nullopt);

// One token without its braces: "name:modifiers|fallback". None when the name is not
// known and there is no fallback.
std::optional<QString> expand(const QString &token, const Context &context,
                              const std::optional<QString> &missing = std::nullopt);

// A lower-case name (or alias): its value, the empty text for a fact the photo lacks,
// none for a name the engine doesn't know.
std::optional<QString> value(const QString &name, const Context &context);
// The built-in values, without aliases and the empty-when-missing rule.
std::optional<QString> knownValue(const QString &name, const Context &context);

// The IPTC "Date Created" of the context as a local date (at midnight when it holds no
// time); none when it holds fewer than eight digits or no valid date.
std::optional<QDateTime> iptcDate(const Context &context);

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
