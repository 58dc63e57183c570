/*
 * Turns the name of a variable into its text for one photo, with knownValue as the entry point and
 * a Context as the source of the photo's data. Each step either answers, which ends the search, or
 * returns nullopt, which hands the name to the next step. An empty text is an answer too: it means
 * the name is known but this photo has nothing to show for it. The small helpers above the table
 * of built-in names do the parsing, rounding and formatting that its entries share. The lookup
 * tables are function statics built on first use, while the values are worked out again on each
 * call.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "Platform/Text/NumberText.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

// The values of the variables: dates of the photo, of now and of its IPTC "Date Created",
// IPTC fields, the user's own variables, the built-in names and the capture facts' extras,
// tried in that order.

namespace Variables {

namespace {

using Builtin = std::optional<QString> (*)(const Context &);

// The capture date wins and the file's modification date stands in for it. The result is still
// empty when both are missing, so callers must pass it on as an optional.
std::optional<QDateTime> photoDate(const Context &context)
{
    return context.info.captureDate ? context.info.captureDate : context.info.modified;
}

// "now" and "today" followed by a date keyword, or by one of the shorthands.
std::optional<QString> currentDateValue(const QString &suffix)
{
    // The bare word leaves an empty suffix, which maps to "date", and "todaymil" becomes
    // "datemil". A suffix that is not listed goes through unchanged, so "nowdatesort" asks for
    // "datesort" just as "nowsort" does.
    static const QHash<QString, QString> shorthands = {
        {QStringLiteral("sort"), QStringLiteral("datesort")},
        {QStringLiteral("sortlong"), QStringLiteral("timesortlong")},
        {QString(), QStringLiteral("date")},
        {QStringLiteral("mil"), QStringLiteral("datemil")},
    };
    return dateParts(shorthands.value(suffix, suffix), QDateTime::currentDateTimeUtc());
}

// "suppcat1" to "suppcat3": one of the supplemental categories.
std::optional<QString> supplementalCategory(const QString &name, const Context &context)
{
    const QLatin1String prefix("suppcat");
    if (!name.startsWith(prefix))
        return std::nullopt;
    // What follows the prefix must parse as a number from 1 to 3. Anything else is nullopt rather
    // than empty text, so the name can still match a later step of knownValue.
    const std::optional<qint64> number = NumberText::toInteger(name.mid(prefix.size()));
    if (!number || *number < 1 || *number > 3)
        return std::nullopt;
    const QStringList categories = IPTC::split(context.iptc.value(QStringLiteral("Supplemental Categories")));
    // The variables count from 1 and the list from 0. With two categories, "suppcat2" reads index
    // 1 and "suppcat3" gives empty text instead of reading past the end.
    return *number <= categories.size() ? categories.at(*number - 1) : QString();
}

std::optional<QString> userValue(const QString &name)
{
    // The set of names is fixed at the first call, so a key added afterwards would not be found;
    // the value itself is fetched on each call.
    static const QSet<QString> keys(userKeys().cbegin(), userKeys().cend());
    if (!keys.contains(name))
        return std::nullopt;
    return userVariables().value(name);
}

// ---- File names --------------------------------------------------------------------------

// The length of the run of number characters at the end (or start) of `text`.
qsizetype trailingNumbers(const QString &text)
{
    // Walks back from the end while the characters are numbers: "IMG_0042" gives 4, and a text of
    // numbers alone gives its whole length. isNumber accepts Unicode number characters as well as
    // 0 to 9.
    qsizetype start = text.size();
    while (start > 0 && text.at(start - 1).isNumber())
        --start;
    return text.size() - start;
}

// The mirror of trailingNumbers, used for folder names: "2024 Trip" gives 4, and a name that
// starts with a letter gives 0.
qsizetype leadingNumbers(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isNumber())
        ++end;
    return end;
}

// Keeps the leading zeros, which its two users treat differently: for "IMG_0042", "frame" parses
// the digits and gives 42, while "frame4" cuts the text and gives 0042. Without digits at the end
// the text is empty, and "frame" then gives 0.
QString frameDigits(const Context &context)
{
    const QString base = FileName::stem(context.url);
    return base.right(trailingNumbers(base));
}

QString parentFolder(const Context &context)
{
    return FileName::folder(context.url);
}

// Upper case is for display; the raw check of "mediatype" looks up the lower-case extension
// instead.
QString fileType(const Context &context)
{
    return FileName::extension(context.url).toUpper();
}

// ---- Numbers -----------------------------------------------------------------------------

QString number(qint64 value)
{
    return QString::number(value);
}

// "%.1f" of a computed exposure value; the empty text when it is not a number (a zero
// aperture or shutter time in a damaged file would give infinities).
QString oneDecimal(double value)
{
    return std::isfinite(value) ? NumberText::fixed(value, 1) : QString();
}

// The file style of a byte count: decimal units, whole kilobytes, megabytes with one
// decimal and larger units with two, trailing zeros dropped.
QString fileSizeText(qint64 bytes)
{
    // Needs its own case, since the branch for small counts would otherwise answer "0 bytes".
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (std::abs(bytes) < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // Gives 0 decimals for KB, 1 for MB and 2 from GB up. The rounding test and the final
    // formatting must both use it, or they could disagree about when a value reaches 1000.
    const auto decimalsOf = [](int unit) { return std::min(unit, 2); };
    // Moves up a unit when the rounded text would read 1000 or more ("1 MB", not "1000 KB").
    const auto roundsToThousand = [&](double scaled, int unit) {
        const double factor = std::pow(10.0, decimalsOf(unit));
        // Rounds to the digits that will be shown before comparing. 999,600 bytes is 999.6 KB,
        // which would print as 1000, so it moves up to 0.9996 MB and prints as "1 MB"; 999,400
        // bytes stays at "999 KB".
        return std::abs(std::round(scaled * factor) / factor) >= 1000;
    };
    double scaled = double(bytes) / 1000;
    int unit = 0;
    // The limit of 5 is the index of the last unit, so units[unit] stays inside the array.
    while (unit < 5 && roundsToThousand(scaled, unit)) {
        scaled /= 1000;
        ++unit;
    }
    QString text = NumberText::fixed(scaled, decimalsOf(unit));
    // Zeros are stripped only after a decimal point, otherwise "500" KB would shrink to "5".
    // 2,500,000,000 bytes goes from "2.50" to "2.5 GB".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // When all the decimals were zeros, as in "1.0", the point is left over and has to go too.
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

std::optional<QString> focalLength(const Context &context)
{
    const std::optional<double> millimetres = context.info.focalLength;
    if (!millimetres)
        return QString();
    const double rounded = std::round(*millimetres); // half away from zero
    // Checked before the cast below, because converting an infinite, NaN or out-of-range double to
    // an integer is undefined behaviour in C++.
    if (!std::isfinite(rounded) || std::abs(rounded) > double(std::numeric_limits<int>::max()))
        return QString();
    return QString::number(qint64(rounded)) + QLatin1String(" mm");
}

// Computes log2(aperture² / shutter time). At f/8 and 1/125 s that is log2(64 × 125), about 12.97,
// shown as 13.0. Both values are needed, and without either the text is empty.
std::optional<QString> exposureValue(const Context &context, bool toISO100)
{
    const Exposure &exposure = context.info.exposure;
    if (!exposure.aperture || !exposure.shutter)
        return QString();
    double ev = std::log2(*exposure.aperture * *exposure.aperture / *exposure.shutter);
    // Each doubling of the ISO above 100 takes off one stop: ISO 400 subtracts 2, turning 12.97
    // into 10.97. Without an ISO the "ev100" value equals "ev". An ISO of 0 makes the result
    // infinite, which oneDecimal turns into empty text.
    if (toISO100 && exposure.iso)
        ev -= std::log2(double(*exposure.iso) / 100);
    return oneDecimal(ev);
}

std::optional<QString> pixels(const Context &context)
{
    qint64 product = 0;
    // The builtin returns true when the product does not fit in 64 bits, and an empty text is then
    // given instead of a wrapped number.
    if (__builtin_mul_overflow(context.info.width, context.info.height, &product))
        return QString();
    return number(product);
}

std::optional<QString> aspect(const Context &context)
{
    // Long side over short side, so orientation does not matter: 6000 × 4000 and 4000 × 6000 both
    // give 1.50.
    const qint64 larger = std::max(context.info.width, context.info.height);
    const qint64 smaller = std::min(context.info.width, context.info.height);
    // Also keeps the division below from meeting a zero side when the dimensions are unknown.
    if (context.info.height < 1 || smaller < 1)
        return QString();
    return NumberText::fixed(double(larger) / double(smaller), 2);
}

QString colorClassName(const Context &context)
{
    return context.colorClasses.name(context.colorClass).value_or(QString());
}

std::optional<QString> modifiedAs(const Context &context, const char *pattern)
{
    return fmt(context.info.modified, QLatin1String(pattern));
}

QString random(int lowest, int highest)
{
    // The upper bound of bounded is exclusive, hence the + 1: "rand3" can reach 999, and its lower
    // bound of 100 keeps it at three digits. Each evaluation draws a new number, so a variable
    // used twice may differ.
    return number(QRandomGenerator::system()->bounded(lowest, highest + 1));
}

// The callers pass plus or minus 86400, the seconds in 24 hours. Adding them in UTC avoids the
// jumps of daylight saving time.
std::optional<QString> dayFromNow(qint64 seconds)
{
    return dateParts(QStringLiteral("date"), QDateTime::currentDateTimeUtc().addSecs(seconds));
}

const QHash<QString, Builtin> &builtins()
{
    // The lambdas capture nothing, so they convert to plain function pointers. That conversion
    // needs the exact return type of Builtin, which is why lambdas yielding a plain QString spell
    // it out.
    static const QHash<QString, Builtin> table = {
        {"filename", [](const Context &c) -> std::optional<QString> { return FileName::name(c.url); }},
        {"clipboardtext", [](const Context &) -> std::optional<QString> { return clipboardText(); }},
        {"filenamebase", [](const Context &c) -> std::optional<QString> { return FileName::stem(c.url); }},
        {"prefix", [](const Context &c) -> std::optional<QString> {
             const QString base = FileName::stem(c.url);
             // What is left of the base name once its frame number is cut off: "IMG_0042" gives
             // "IMG_".
             return base.left(base.size() - trailingNumbers(base));
         }},
        {"folder", [](const Context &c) -> std::optional<QString> { return FileName::name(parentFolder(c)); }},
        {"foldernum", [](const Context &c) -> std::optional<QString> {
             const QString folder = FileName::name(parentFolder(c));
             return folder.left(leadingNumbers(folder));
         }},
        {"folderpath", [](const Context &c) -> std::optional<QString> { return parentFolder(c); }},
        {"parentfolderpath", [](const Context &c) -> std::optional<QString> { return FileName::folder(parentFolder(c)); }},
        {"path", [](const Context &c) -> std::optional<QString> { return c.url; }},
        {"type", [](const Context &c) -> std::optional<QString> { return fileType(c); }},
        {"mediatype", [](const Context &c) -> std::optional<QString> {
             // Files with a raw extension share the one answer "RAW"; others show their own
             // extension, such as "JPG".
             return FileKinds::rawExtensions().contains(FileName::lowerExtension(c.url)) ? QStringLiteral("RAW") : fileType(c);
         }},
        {"frame", [](const Context &c) -> std::optional<QString> { return number(NumberText::toInteger(frameDigits(c)).value_or(0)); }},
        {"frame4", [](const Context &c) -> std::optional<QString> { return frameDigits(c).right(4); }},
        {"filesize", [](const Context &c) -> std::optional<QString> { return fileSizeText(c.info.fileSize); }},
        {"bytes", [](const Context &c) -> std::optional<QString> { return number(c.info.fileSize); }},
        {"width", [](const Context &c) -> std::optional<QString> { return number(c.info.width); }},
        {"height", [](const Context &c) -> std::optional<QString> { return number(c.info.height); }},
        {"maxdim", [](const Context &c) -> std::optional<QString> { return number(std::max(c.info.width, c.info.height)); }},
        {"pixels", pixels},
        {"aspect", aspect},
        {"resolutioninches", [](const Context &c) -> std::optional<QString> { return c.info.extra.value("resolution"); }},
        {"resolutioncms", [](const Context &c) -> std::optional<QString> { return c.info.extra.value("resolution"); }},
        {"make", [](const Context &c) -> std::optional<QString> { return c.info.make; }},
        {"model", [](const Context &c) -> std::optional<QString> { return c.info.model; }},
        {"serialnum", [](const Context &c) -> std::optional<QString> { return c.info.serial; }},
        {"firmware", [](const Context &c) -> std::optional<QString> { return c.info.firmware; }},
        {"lens", [](const Context &c) -> std::optional<QString> { return c.info.lens; }},
        {"focallength", focalLength},
        {"iso", [](const Context &c) -> std::optional<QString> {
             return c.info.exposure.iso ? number(*c.info.exposure.iso) : QString();
         }},
        {"aperture", [](const Context &c) -> std::optional<QString> { return c.info.exposure.apertureText().value_or(QString()); }},
        {"shutter", [](const Context &c) -> std::optional<QString> { return c.info.exposure.shutterText().value_or(QString()); }},
        {"av", [](const Context &c) -> std::optional<QString> {
             const std::optional<double> aperture = c.info.exposure.aperture;
             // Aperture in stops, 2 × log2(f-number): f/8 gives 6.0. Before rounding, "av" plus
             // "tv" equals "ev".
             return aperture ? oneDecimal(2 * std::log2(*aperture)) : QString();
         }},
        {"tv", [](const Context &c) -> std::optional<QString> {
             const std::optional<double> shutter = c.info.exposure.shutter;
             // Shutter time in stops, negated so that shorter times give larger values: 1/125 s
             // gives about 6.97, shown as 7.0, and 1 s gives zero.
             return shutter ? oneDecimal(-std::log2(*shutter)) : QString();
         }},
        {"sv", [](const Context &c) -> std::optional<QString> {
             const std::optional<qint64> iso = c.info.exposure.iso;
             // Film speed in stops, counted from ISO 3.125: ISO 100 is 32 times that, giving 5.0,
             // and ISO 200 gives 6.0.
             return iso ? oneDecimal(std::log2(double(*iso) / 3.125)) : QString();
         }},
        {"ev", [](const Context &c) { return exposureValue(c, false); }},
        {"ev100", [](const Context &c) { return exposureValue(c, true); }},
        {"rating", [](const Context &c) -> std::optional<QString> { return number(c.rating); }},
        {"numstars", [](const Context &c) -> std::optional<QString> {
             // Ratings run from -1 to 5; a damaged one must not ask for gigabytes of stars.
             return c.rating > 0 ? QString(qsizetype(std::min<qint64>(c.rating, 1000)), QLatin1Char('*')) : QString();
         }},
        {"colorclass", [](const Context &c) -> std::optional<QString> { return colorClassName(c); }},
        {"colorclasscolor", [](const Context &c) -> std::optional<QString> { return colorClassName(c); }},
        {"colorclassval", [](const Context &c) -> std::optional<QString> { return number(c.colorClass); }},
        {"label", [](const Context &c) -> std::optional<QString> {
             // Tests for presence, not content: a Label that is present but empty still wins over
             // the name of the color class.
             const auto label = c.iptc.constFind(QStringLiteral("Label"));
             return label != c.iptc.constEnd() ? *label : colorClassName(c);
         }},
        {"tag", [](const Context &c) -> std::optional<QString> {
             return c.tagged ? QStringLiteral("Tagged") : QStringLiteral("Untagged");
         }},
        {"subsecond", [](const Context &c) -> std::optional<QString> { return c.info.subsecond.value_or(QStringLiteral("00")); }},
        {"moddate", [](const Context &c) -> std::optional<QString> {
             return c.info.modified ? DateText::shortDate(*c.info.modified) : QString();
         }},
        {"modtime", [](const Context &c) { return modifiedAs(c, "HH:mm:ss"); }},
        {"moddatesort", [](const Context &c) { return modifiedAs(c, "yyyyMMdd"); }},
        {"modtimesort", [](const Context &c) { return modifiedAs(c, "HHmmss"); }},
        {"nowsubsecond", [](const Context &) { return fmt(QDateTime::currentDateTimeUtc(), QStringLiteral("SS")); }},
        {"yesterday", [](const Context &) { return dayFromNow(-86400); }},
        {"tomorrow", [](const Context &) { return dayFromNow(86400); }},
        {"seqn", [](const Context &c) { return c.seqn; }},
        {"ingestseq", [](const Context &c) -> std::optional<QString> { return c.ingestSeq.value_or(QString()); }},
        {"index", [](const Context &c) -> std::optional<QString> { return number(c.index); }},
        {"total", [](const Context &c) -> std::optional<QString> { return number(c.total); }},
        {"rand3", [](const Context &) -> std::optional<QString> { return random(100, 999); }},
        {"rand4", [](const Context &) -> std::optional<QString> { return random(1000, 9999); }},
        {"rand10", [](const Context &) -> std::optional<QString> { return random(0, 9); }},
        {"rand100", [](const Context &) -> std::optional<QString> { return random(0, 99); }},
        {"rand1000", [](const Context &) -> std::optional<QString> { return random(0, 999); }},
        {"nl", [](const Context &) -> std::optional<QString> { return QStringLiteral("\n"); }},
        {"tab", [](const Context &) -> std::optional<QString> { return QStringLiteral("\t"); }},
        {"gps", [](const Context &c) -> std::optional<QString> {
             return c.info.extra.contains(QStringLiteral("latitude")) ? QStringLiteral("Yes") : QStringLiteral("No");
         }},
    };
    return table;
}

} // namespace

// Reads the date by its digits alone, so separators do not matter: "2024-03-05T14:30:00" and
// "20240305 143000" both become 20240305143000. Returns nullopt when no valid date comes out, and
// knownValue then falls back on the photo's own date.
std::optional<QDateTime> iptcDate(const Context &context)
{
    const QString created = context.iptc.value(QStringLiteral("Date Created")).trimmed();
    QString digits;
    for (const QChar c : created) {
        if (c.isNumber())
            digits += c;
    }
    // Eight digits are the least that hold a year, month and day; a year alone or a year and month
    // is rejected.
    if (digits.size() < 8)
        return std::nullopt;
    const auto part = [&](qsizetype from, qsizetype length) { return NumberText::toInteger(digits.mid(from, length)); };
    const std::optional<qint64> year = part(0, 4), month = part(4, 2), day = part(6, 2);
    if (!year || !month || !day)
        return std::nullopt;
    // Hour and minute count only as a pair, from 12 digits up, and seconds from 14. Ten digits, a
    // date with a lone hour, therefore mean midnight. Digits after the fourteenth are not read.
    const std::optional<qint64> hour = digits.size() >= 12 ? part(8, 2) : 0;
    const std::optional<qint64> minute = digits.size() >= 12 ? part(10, 2) : 0;
    const std::optional<qint64> second = digits.size() >= 14 ? part(12, 2) : 0;
    const QDate date{int(*year), int(*month), int(*day)};
    const QTime time{int(hour.value_or(0)), int(minute.value_or(0)), int(second.value_or(0))};
    // Catches fields that parse but cannot exist, such as 31 February or hour 25. A bad time
    // rejects the whole date rather than leaving midnight in its place.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The digits are taken as wall-clock time in this computer's time zone and then converted to
    // UTC, so the result depends on that setting.
    return QDateTime(date, time, Qt::LocalTime).toUTC();
}

// The order of the steps decides who wins when a name occurs twice. A user variable hides a
// built-in name, but cannot hide a date keyword, an IPTC field or a valid "suppcat" name. A new
// name added to an early step takes over from the later ones.
std::optional<QString> knownValue(const QString &name, const Context &context)
{
    const std::optional<QDateTime> date = photoDate(context);
    if (std::optional<QString> result = dateParts(name, date))
        return result;
    // "nowsubsecond" is held back for its own entry in the built-in table, so its suffix is not
    // tried as a date keyword here. Other names that merely begin with "now" fall through when
    // their suffix is not recognised.
    if (name.startsWith(QLatin1String("now")) && name != QLatin1String("nowsubsecond")) {
        if (std::optional<QString> result = currentDateValue(name.mid(3)))
            return result;
    }
    if (name.startsWith(QLatin1String("today"))) {
        if (std::optional<QString> result = currentDateValue(name.mid(5)))
            return result;
    }
    if (name == QLatin1String("iptctime") || iptcDateParts().contains(name)) {
        const std::optional<QDateTime> created = iptcDate(context);
        // Uses the photo's date when "Date Created" is absent or unreadable, so these variables do
        // not depend on that field being filled in.
        if (std::optional<QString> result = iptcDateValue(name, created ? created : date))
            return result;
    }
    const auto field = iptcVariables().constFind(name);
    // A name listed as an IPTC field is settled here even when the photo lacks the field, so later
    // steps are not asked.
    if (field != iptcVariables().constEnd())
        return context.iptc.value(*field);
    if (std::optional<QString> result = supplementalCategory(name, context))
        return result;
    if (std::optional<QString> result = userValue(name))
        return result;
    const auto builtin = builtins().constFind(name);
    // The entry's result is returned as it is, nullopt included: "seqn" without a value ends as an
    // unknown name, and the extras are not tried for it.
    if (builtin != builtins().constEnd())
        return (*builtin)(context);
    // The last resort: an extra is reachable under its own key, provided that no earlier step has
    // claimed the name.
    const auto extra = context.info.extra.constFind(name);
    if (extra != context.info.extra.constEnd())
        return *extra;
    return std::nullopt;
}

} // namespace Variables
