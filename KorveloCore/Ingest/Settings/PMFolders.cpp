/*
 * Turns the folder options into the path of a job folder below a destination. top() fills the name
 * template, makes the result into safe folder levels, and then puts the dated level in front, uses
 * the name alone, or uses neither. The sequence functions work on the same template and on the
 * number as the user types it: reading, padding, advancing and removing it. Only the naming
 * engines are shared state, and they are fetched once for each fill.
 */
#include "KorveloCore/Ingest/Settings/PMFolders.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Ingest/Settings/NameExpansion.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "KorveloCore/Support/RawValues.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

using SourceStructure = PMFolders::SourceStructure;
using CopyInto = PMFolders::CopyInto;

// Each text serves both for display and for reading a choice back, so rewording one leaves values
// stored under the old text without a match.
constexpr RawValues<SourceStructure, 3> structureTexts({{
    {SourceStructure::ignore, u"ignore - copy all photos into same destination"},
    {SourceStructure::keepNames, u"keep separate source folder names only"},
    {SourceStructure::preserve, u"preserve all source directories"},
}});

constexpr RawValues<CopyInto, 4> copyIntoTexts({{
    {CopyInto::direct, u"directly into primary and secondary folder(s)"},
    {CopyInto::dated, u"into dated folder only"},
    {CopyInto::named, u"into folder with name"},
    {CopyInto::datedNamed, u"into dated folder then folder with name"},
}});

// The widest folder sequence number, and the most digits a sequence text is read by.
constexpr int maxDigits = 9;

// The width is a minimum and never cuts: 7 with two digits gives "07", 123 with two digits gives
// "123".
QString zeroPadded(qint64 number, int digits)
{
    return QString::asprintf("%0*lld", digits, static_cast<long long>(number));
}

// The filled name as folder levels, ":" as "-", each a safe name: no empty level, no
// hidden one, no "." or "..", no control character, none too long.
QString levels(QString filled)
{
    return FileName::safePath(filled.replace(QLatin1Char(':'), QLatin1Char('-')));
}

// The order of the tests decides which source wins: the job, sequence and date names handled here
// come before anything the expansion functions know. Aliases are resolved first, so "{ISEQ}"
// becomes "iseq" and then "ingestseq". A token nobody knows stays in the name with its braces, as
// typed.
QString tokenValue(const QString &token, const QString &job, const QDateTime &date, const QString &iseq,
                   const QMap<QString, QString> &iptc, const NameExpansion &expansion)
{
    QString key = token.toLower();
    if (const std::optional<QString> canonical = expansion.canonical(key))
        key = *canonical;
    if (key == QLatin1String("job") || key == QLatin1String("jobname"))
        return job;
    if (key == QLatin1String("ingestseq"))
        return iseq;
    if (key == QLatin1String("date"))
        return PMFolders::isoDay(date);
    if (const std::optional<QString> value = expansion.iptcDate(key, date))
        return *value;
    if (const std::optional<QString> value = expansion.dateParts(key, date))
        return *value;
    // IPTC values never make folder levels of their own; a job name may.
    if (const std::optional<QString> field = expansion.iptcField(key))
        return iptc.value(*field).replace(QLatin1Char('/'), QLatin1Char('-'));
    return QLatin1Char('{') + token + QLatin1Char('}');
}

} // namespace

QString PMFolders::toString(SourceStructure structure)
{
    return structureTexts.toString(structure);
}

std::optional<SourceStructure> PMFolders::structureFromString(const QString &text)
{
    return structureTexts.fromString(text);
}

std::array<SourceStructure, 3> PMFolders::allStructures()
{
    return structureTexts.all();
}

QString PMFolders::toString(CopyInto copyInto)
{
    return copyIntoTexts.toString(copyInto);
}

std::optional<CopyInto> PMFolders::copyIntoFromString(const QString &text)
{
    return copyIntoTexts.fromString(text);
}

std::array<CopyInto, 4> PMFolders::allCopyInto()
{
    return copyIntoTexts.all();
}

bool PMFolders::needsName(CopyInto copyInto)
{
    return copyInto == CopyInto::named || copyInto == CopyInto::datedNamed;
}

QString PMFolders::top(const QString &job, const std::optional<QDateTime> &date, int source,
                       const QMap<QString, QString> &iptc) const
{
    // A photo without a capture date falls back to the ingest's day even when photoDates is set.
    const QDateTime nameDate = photoDates && date ? *date : today;
    // The levels are made only after filling, because job texts and code replacements can bring in
    // "/" and ":" of their own.
    const QString name = levels(fill(folderName, job, nameDate, sequenceText(source), iptc));
    // The dated level is the ingest's day even when the name's tokens use capture dates.
    switch (copyInto) {
    case CopyInto::direct:
        return QString();
    case CopyInto::dated:
        return isoDay(today);
    case CopyInto::named:
        return name;
    case CopyInto::datedNamed:
        // A template can fill to nothing, for instance "{job}" with an empty job. The dated folder
        // then stands alone, without a trailing "/".
        return name.isEmpty() ? isoDay(today) : isoDay(today) + QLatin1Char('/') + name;
    }
    Q_UNREACHABLE();
    return {};
}

QString PMFolders::fill(const QString &folderTemplate, const QString &job, const QDateTime &date, const QString &iseq,
                        const QMap<QString, QString> &iptc)
{
    // Held for the whole fill, so an install on another thread cannot change the engines between
    // two tokens.
    const std::shared_ptr<const NameExpansion> expansion = NameExpansion::current();
    QString filled;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = folderTemplate.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : folderTemplate.indexOf(QLatin1Char('}'), open + 1);
        // An unclosed brace is ordinary text: "{job} {date" fills the job and keeps " {date" as it
        // stands.
        if (close < 0) {
            filled += QStringView(folderTemplate).mid(from);
            break;
        }
        filled += QStringView(folderTemplate).mid(from, open - from);
        filled += tokenValue(folderTemplate.mid(open + 1, close - open - 1), job, date, iseq, iptc, *expansion);
        // The search goes on behind the token in the template, not in the filled text, so braces
        // inside a job text are not taken for tokens here.
        from = close + 1;
    }
    // Codes are expanded last, over the whole text, so a code inside a token's value is replaced
    // too.
    return expansion->codes(filled);
}

QString PMFolders::sequenceText(int source) const
{
    // Sources count from 0: with start 5, source 2 gets 7, or "007" at three digits. Merged disks
    // and a negative source use the start itself. The sum is made in 64 bits so a large start
    // cannot overflow.
    const qint64 number = mergeDisks || source < 0 ? qint64(sequenceStart) : qint64(sequenceStart) + source;
    return zeroPadded(number, std::clamp(sequenceDigits, 1, maxDigits));
}

bool PMFolders::hasSequence(const QString &folderTemplate)
{
    // Only these two spellings, in either case, count as a sequence token, and removingSequence
    // takes out the same two.
    const QString lower = folderTemplate.toLower();
    return lower.contains(QLatin1String("{iseq}")) || lower.contains(QLatin1String("{ingestseq}"));
}

bool PMFolders::usesSequence() const
{
    return needsName(copyInto) && hasSequence(folderName);
}

int PMFolders::sequenceUsed(int disks) const
{
    if (disks <= 0)
        return 0;
    // Three separate disks use up three numbers, three merged ones a single number.
    return mergeDisks ? 1 : disks;
}

// Picks the numerals out of any text: "Card 007" gives start 7 with three digits. A text without
// numerals gives the defaults, 1 and two digits.
PMFolders::Sequence PMFolders::parseSequence(const QString &text)
{
    // Every numeral counts toward the width, but only plain digits can be read.
    QString numerals;
    int count = 0;
    // Goes by whole code points, since a numeral outside the basic plane takes two QChars and
    // would not be recognised by its halves.
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isNumber(c))
            continue;
        // Nine digits fit an int. Later ones are dropped from the value, so "1234567890" reads as
        // 123456789 with nine digits.
        if (count < maxDigits)
            numerals += QString::fromUcs4(&c, 1);
        ++count;
    }
    if (count == 0)
        return {};
    static const QRegularExpression plainDigits(QStringLiteral("^[0-9]+$"));
    // isNumber also accepts fractions and the digits of other scripts, which toInt would turn into
    // 0. One of them among the kept numerals gives the defaults.
    if (!plainDigits.match(numerals).hasMatch())
        return {};
    return {numerals.toInt(), std::min(count, maxDigits)};
}

QString PMFolders::advanceSequence(const QString &text, int by)
{
    const Sequence sequence = parseSequence(text);
    // A negative step counts as none. "009" advanced by 1 gives "010", "99" gives "100", and text
    // around the digits is lost: "Card 09" gives "10".
    return zeroPadded(qint64(sequence.start) + std::max(by, 0), sequence.digits);
}

QString PMFolders::removingSequence(const QString &folderTemplate)
{
    // Separators beside the token stay: "Card-{iseq}" becomes "Card-".
    QString removed = folderTemplate;
    removed.remove(QStringLiteral("{iseq}"), Qt::CaseInsensitive);
    removed.remove(QStringLiteral("{ingestseq}"), Qt::CaseInsensitive);
    return UnicodeText::trimSpaces(removed);
}

QString PMFolders::isoDay(const QDateTime &date)
{
    return DateText::day(date);
}
