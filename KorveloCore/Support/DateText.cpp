#include "KorveloCore/Support/DateText.h"

#include "KorveloCore/Support/LocalZone.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace DateText {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct NamedZone
{
    quint64 generation = 0; // 0: none yet
    std::unique_ptr<icu::TimeZone> zone;
};

// The zone ICU names from TZ (else /etc/localtime, which ICU reads once per process),
// found again only when TZ changes. Gives a copy and a generation that changes with it.
NamedZone namedZone()
{
    static std::mutex lock; // also guards ICU's host detection, which has no lock of its own
    static std::string seenTz;
    static std::unique_ptr<icu::TimeZone> zone;
    static quint64 generation = 0;

    const char *tz = std::getenv("TZ");
    const std::string currentTz = tz ? std::string("=") + tz : std::string();
    std::scoped_lock guard(lock);
    if (generation == 0 || currentTz != seenTz) {
        zone.reset(icu::TimeZone::detectHostTimeZone());
        seenTz = currentTz;
        ++generation;
    }
    return {generation, std::unique_ptr<icu::TimeZone>(zone ? zone->clone() : nullptr)};
}

// Building a formatter loads locale data, which costs far more than formatting, and the
// planner formats a date for every shot of a card; formatters are not safe to share
// between threads, so each thread keeps its own.
struct Formatter
{
    std::unique_ptr<icu::SimpleDateFormat> format;
    quint64 zoneGeneration = 0; // of the named zone it holds; 0 after a stand-in
};

// The formatter in the local zone at `milliseconds`: the named zone, which gives names
// for the "z" letters, as long as its offset is the C library's (the truth that Qt and
// the day arithmetic share). ICU cannot name a TZ rule such as "XYZ-3", and keeps the
// zone it first read after the system's zone changes; a fixed offset with the C library's
// wall clock then stands in.
icu::SimpleDateFormat *formatter(const QString &pattern, const char *locale, double milliseconds)
{
    thread_local std::map<std::pair<QString, std::string>, Formatter> cache;
    auto key = std::make_pair(pattern, std::string(locale));
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() > 64) // user patterns vary; keep the cache small
            cache.clear();
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale(locale), status);
        if (U_FAILURE(status))
            made.reset();
        else
            made->setLenient(false);
        found = cache.emplace(std::move(key), Formatter{std::move(made)}).first;
    }
    Formatter &entry = found->second;
    if (!entry.format)
        return nullptr;

    NamedZone named = namedZone();
    if (named.zone && named.generation != entry.zoneGeneration) {
        entry.format->adoptTimeZone(named.zone.release());
        entry.zoneGeneration = named.generation;
    }
    const int32_t offset = int32_t(LocalZone::offsetAt(qint64(milliseconds / 1000)) * 1000);
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    entry.format->getTimeZone().getOffset(milliseconds, false, raw, daylight, status);
    if (U_FAILURE(status) || raw + daylight != offset) {
        entry.format->adoptTimeZone(new icu::SimpleTimeZone(offset, icu::UnicodeString(u"Local")));
        entry.zoneGeneration = 0;
    }
    return entry.format.get();
}

std::optional<double> parseNear(const icu::UnicodeString &source, const QString &pattern, const char *locale,
                                double near)
{
    icu::SimpleDateFormat *format = formatter(pattern, locale, near);
    if (!format)
        return std::nullopt;
    icu::ParsePosition position(0);
    const UDate parsed = format->parse(source, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    return parsed;
}

// The locale's pattern of a date style and a time style (either may be kNone).
QString stylePattern(const std::string &locale, icu::DateFormat::EStyle date, icu::DateFormat::EStyle time)
{
    thread_local std::map<std::tuple<std::string, int, int>, QString> patterns;
    const auto key = std::make_tuple(locale, int(date), int(time));
    auto found = patterns.find(key);
    if (found == patterns.end()) {
        std::unique_ptr<icu::DateFormat> style(icu::DateFormat::createDateTimeInstance(date, time, icu::Locale(locale.c_str())));
        icu::UnicodeString pattern;
        if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(style.get()))
            simple->toPattern(pattern);
        found = patterns.emplace(key, fromIcu(pattern)).first;
    }
    return found->second;
}

// The best pattern of the locale for the fields a skeleton names.
QString skeletonPattern(const std::string &locale, const QString &skeleton)
{
    thread_local std::map<std::pair<std::string, QString>, QString> patterns;
    const auto key = std::make_pair(locale, skeleton);
    auto found = patterns.find(key);
    if (found == patterns.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.c_str()), status));
        icu::UnicodeString pattern;
        if (U_SUCCESS(status))
            pattern = generator->getBestPattern(toIcu(skeleton), status);
        found = patterns.emplace(key, U_SUCCESS(status) ? fromIcu(pattern) : QString()).first;
    }
    return found->second;
}

// A run of `count` of the Unicode pattern letter `letter` in the letters of Qt's date
// formats; letters Qt has no field for are kept as quoted text.
QString qtField(QChar letter, qsizetype count)
{
    const auto repeated = [](char qtLetter, qsizetype times) { return QString(times, QLatin1Char(qtLetter)); };
    switch (letter.unicode()) {
    case u'y': return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'M':
    case u'L': return repeated('M', std::min<qsizetype>(count, 4));
    case u'd': return repeated('d', std::min<qsizetype>(count, 2));
    case u'E':
    case u'c': return count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case u'H':
    case u'h':
    case u'm':
    case u's': return repeated(char(letter.unicode()), std::min<qsizetype>(count, 2));
    case u'a': return QStringLiteral("AP");
    default: break;
    }
    const QString run(count, letter);
    return letter.isLetter() ? u'\'' + run + u'\'' : run;
}

// A Unicode date pattern in the letters of Qt's date formats, its quoted text kept.
QString qtFormat(const QString &pattern)
{
    QString result;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] == u'\'') {
            const qsizetype closing = pattern.indexOf(u'\'', i + 1);
            const qsizetype past = closing < 0 ? pattern.size() : closing + 1;
            result += pattern.sliced(i, past - i);
            i = past;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == pattern[i])
            ++run;
        result += qtField(pattern[i], run);
        i += run;
    }
    return result;
}

QString inStyle(const QDateTime &moment, icu::DateFormat::EStyle date, icu::DateFormat::EStyle time)
{
    const std::string locale = userLocale();
    const QString pattern = stylePattern(locale, date, time);
    return pattern.isEmpty() ? QString() : format(moment, pattern, locale.c_str());
}

} // namespace

// The ICU name of the locale that the environment chooses for dates, by the POSIX order
// of precedence; "de_DE.UTF-8@euro" gives "de_DE". A desktop that names no language (the
// C and POSIX locales) gets the program's own, British English.
std::string userLocale()
{
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char *value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string name(value);
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX")
            break;
        return name;
    }
    return "en_GB";
}

QString shortDate(const QDateTime &moment)
{
    return inStyle(moment, icu::DateFormat::kShort, icu::DateFormat::kNone);
}

QString mediumDate(const QDateTime &moment)
{
    return inStyle(moment, icu::DateFormat::kMedium, icu::DateFormat::kNone);
}

QString mediumTime(const QDateTime &moment)
{
    return inStyle(moment, icu::DateFormat::kNone, icu::DateFormat::kMedium);
}

QString mediumDateTime(const QDateTime &moment)
{
    return inStyle(moment, icu::DateFormat::kMedium, icu::DateFormat::kMedium);
}

QString shortDateTime(const QDateTime &moment)
{
    return inStyle(moment, icu::DateFormat::kShort, icu::DateFormat::kMedium);
}

QString forUser(const QDateTime &moment, const QString &skeleton)
{
    const std::string locale = userLocale();
    const QString pattern = skeletonPattern(locale, skeleton);
    return pattern.isEmpty() ? QString() : format(moment, pattern, locale.c_str());
}

QString hourAndMinute(const QDateTime &moment)
{
    return forUser(moment, QStringLiteral("jm"));
}

QString qtFormatForUser(const QString &skeleton)
{
    return qtFormat(skeletonPattern(userLocale(), skeleton));
}

QString format(const QDateTime &moment, const QString &pattern, const char *locale)
{
    const double milliseconds = double(moment.toMSecsSinceEpoch());
    icu::SimpleDateFormat *format = formatter(pattern, locale, milliseconds);
    if (!format)
        return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(milliseconds, text, position, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

QString formatForUser(const QDateTime &moment, const QString &pattern)
{
    return format(moment, pattern, userLocale().c_str());
}

QString day(const QDateTime &moment)
{
    return format(moment, QStringLiteral("yyyy-MM-dd"), "en_US_POSIX");
}

std::optional<QDateTime> parseDay(const QString &text)
{
    return parse(text, QStringLiteral("yyyy-MM-dd"), "en_US_POSIX");
}

std::optional<QDateTime> parse(const QString &text, const QString &pattern, const char *locale)
{
    const icu::UnicodeString source = toIcu(text);
    // A stand-in fixed offset is the one of today; a second pass takes the day read.
    std::optional<double> parsed = parseNear(source, pattern, locale, double(QDateTime::currentMSecsSinceEpoch()));
    if (parsed)
        parsed = parseNear(source, pattern, locale, *parsed);
    if (!parsed)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(*parsed), Qt::UTC);
}

QString ordinalSuffix(int day)
{
    if (day % 100 >= 11 && day % 100 <= 13)
        return QStringLiteral("th");
    switch (day % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

} // namespace DateText
