#include "KorveloCore/DateText.h"

#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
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

// The zone the C library uses now. ICU finds it by name from TZ or /etc/localtime; a TZ
// rule text ICU cannot name ("XYZ-3") falls back to the offset the C library gives at
// `moment`, which yields the same wall-clock fields.
std::unique_ptr<icu::TimeZone> currentZone(qint64 moment)
{
    tzset();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone && zone->getID(id) != icu::UnicodeString(u"Etc/Unknown"))
        return zone;
    const time_t seconds = time_t(moment / 1000);
    struct tm local = {};
    localtime_r(&seconds, &local);
    return std::make_unique<icu::SimpleTimeZone>(int32_t(local.tm_gmtoff * 1000), icu::UnicodeString(u"Local"));
}

// Building a formatter loads locale data, which costs far more than formatting, and the
// planner formats a date for every shot of a card; formatters are not safe to share
// between threads, so each thread keeps its own, handed out with the zone of the call.
icu::SimpleDateFormat *formatter(const QString &pattern, const char *locale, qint64 moment)
{
    thread_local std::map<std::pair<QString, std::string>, std::unique_ptr<icu::SimpleDateFormat>> cache;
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
        found = cache.emplace(std::move(key), std::move(made)).first;
    }
    icu::SimpleDateFormat *format = found->second.get();
    if (format)
        format->adoptTimeZone(currentZone(moment).release());
    return format;
}

// The ICU name of the locale that the environment chooses for dates, by the POSIX order
// of precedence; "de_DE.UTF-8@euro" gives "de_DE".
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
    return "en_US_POSIX";
}

QString shortDatePattern(const std::string &locale)
{
    thread_local std::map<std::string, QString> patterns;
    auto found = patterns.find(locale);
    if (found == patterns.end()) {
        std::unique_ptr<icu::DateFormat> style(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(locale.c_str())));
        icu::UnicodeString pattern;
        if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(style.get()))
            simple->toPattern(pattern);
        found = patterns.emplace(locale, fromIcu(pattern)).first;
    }
    return found->second;
}

} // namespace

QString shortDate(const QDateTime &moment)
{
    const std::string locale = userLocale();
    const QString pattern = shortDatePattern(locale);
    return pattern.isEmpty() ? QString() : format(moment, pattern, locale.c_str());
}

QString format(const QDateTime &moment, const QString &pattern, const char *locale)
{
    const qint64 milliseconds = moment.toMSecsSinceEpoch();
    icu::SimpleDateFormat *format = formatter(pattern, locale, milliseconds);
    if (!format)
        return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(UDate(milliseconds), text, position, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

std::optional<QDateTime> parse(const QString &text, const QString &pattern, const char *locale)
{
    icu::SimpleDateFormat *format = formatter(pattern, locale, QDateTime::currentMSecsSinceEpoch());
    if (!format)
        return std::nullopt;
    const icu::UnicodeString source = toIcu(text);
    icu::ParsePosition position(0);
    const UDate parsed = format->parse(source, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(parsed), Qt::UTC);
}

} // namespace DateText
