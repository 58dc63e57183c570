#include "Platform/Network/ReverseGeocoder.h"

#include "Platform/Network/Http.h"
#include "Platform/Threads/MainThread.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QThreadPool>
#include <QUrlQuery>

namespace ReverseGeocoder {

namespace {

// Nominatim's usage policy asks every program to name itself.
QByteArray userAgent()
{
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Korvelo")
                                                                        : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
}

std::optional<QString> nominatimText(const QJsonObject &object, const char *key)
{
    const QString text = object.value(QLatin1String(key)).toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The first of the keys the object holds a text for.
std::optional<QString> firstNominatimText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (std::optional<QString> text = nominatimText(object, key))
            return text;
    return std::nullopt;
}

// A place's own name: Nominatim's "name", else the first part of its display name.
std::optional<QString> nominatimName(const QJsonObject &answer)
{
    if (std::optional<QString> name = nominatimText(answer, "name"))
        return name;
    const QString first = answer.value(QLatin1String("display_name")).toString().section(QLatin1Char(','), 0, 0).trimmed();
    return first.isEmpty() ? std::nullopt : std::optional<QString>(first);
}

// Nominatim's JSON answer read as a placemark: the settlement, whatever its size, is the
// city, the way a placemark's locality names a town or village too.
std::optional<Place> placeOfNominatimAnswer(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QJsonObject address = answer.value(QLatin1String("address")).toObject();
    if (address.isEmpty())
        return std::nullopt;
    Place place;
    place.city = firstNominatimText(address, {"city", "town", "village", "hamlet"});
    place.state = nominatimText(address, "state");
    place.country = nominatimText(address, "country");
    if (const std::optional<QString> code = nominatimText(address, "country_code"))
        place.countryCode = code->toUpper();
    place.sublocation = nominatimText(address, "suburb");
    if (!place.sublocation)
        place.sublocation = nominatimName(answer);
    return place;
}

QUrl reverseQuestion(double latitude, double longitude, const QString &server)
{
    QUrl url(server);
    url.setPath(url.path() + QStringLiteral("/reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'g', QLocale::FloatingPointShortest));
    query.addQueryItem(QStringLiteral("lon"), QString::number(longitude, 'g', QLocale::FloatingPointShortest));
    url.setQuery(query);
    return url;
}

} // namespace

std::optional<Place> lookUp(double latitude, double longitude, const QString &server)
{
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180))
        return std::nullopt;
    Http::Request request;
    request.verb = "GET";
    request.url = reverseQuestion(latitude, longitude, server);
    // Place names in the user's languages, as the desktop's own geocoders give them.
    request.headers = {{"User-Agent", userAgent()}, {"Accept-Language", QLocale().uiLanguages().join(QLatin1Char(',')).toUtf8()}};
    // A place is a few kilobytes; anything far larger is no answer of Nominatim's.
    request.mostBytes = 1 << 20;
    const Http::Answer answer = Http::send(request).result();
    if (answer.status != 200)
        return std::nullopt;
    return placeOfNominatimAnswer(answer.body);
}

void lookUpLater(double latitude, double longitude, Answered answered, const QString &server)
{
    QThreadPool::globalInstance()->start([latitude, longitude, answered = std::move(answered), server] {
        const std::optional<Place> place = lookUp(latitude, longitude, server);
        MainThread::post([answered, place] { answered(place); });
    });
}

} // namespace ReverseGeocoder
