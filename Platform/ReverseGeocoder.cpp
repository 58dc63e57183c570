// GLib's headers name a struct member "signals", which Qt defines as a keyword: they
// come first, before any Qt header.
#include <geocode-glib/geocode-glib.h>

#include "Platform/ReverseGeocoder.h"

#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThreadPool>

#include <memory>

namespace ReverseGeocoder {

namespace {

Q_LOGGING_CATEGORY(geocoderLog, "korvelo.geocoder")

struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

std::optional<QString> part(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// Nominatim's usage policy asks every program to name itself.
QByteArray userAgent()
{
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Korvelo")
                                                                        : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
}

} // namespace

std::optional<Place> lookUp(double latitude, double longitude, const QString &server)
{
    // geocode-glib refuses positions off the globe with a critical warning rather than an
    // error; none is the same answer the server would give.
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180))
        return std::nullopt;
    const Owned<GeocodeNominatim> backend(geocode_nominatim_new(server.toUtf8().constData(), ""));
    g_object_set(backend.get(), "user-agent", userAgent().constData(), nullptr);
    const Owned<GeocodeLocation> location(geocode_location_new(latitude, longitude, GEOCODE_LOCATION_ACCURACY_UNKNOWN));
    const Owned<GeocodeReverse> reverse(geocode_reverse_new_for_location(location.get()));
    geocode_reverse_set_backend(reverse.get(), GEOCODE_BACKEND(backend.get()));
    GError *error = nullptr;
    const Owned<GeocodePlace> place(geocode_reverse_resolve(reverse.get(), &error));
    if (!place) {
        qCInfo(geocoderLog) << "no place at" << latitude << longitude << ":" << (error ? error->message : "");
        g_clear_error(&error);
        return std::nullopt;
    }
    Place found;
    // geocode-glib keeps Nominatim's city and village as the place's town.
    found.city = part(geocode_place_get_town(place.get()));
    found.state = part(geocode_place_get_state(place.get()));
    found.country = part(geocode_place_get_country(place.get()));
    if (const std::optional<QString> code = part(geocode_place_get_country_code(place.get())))
        found.countryCode = code->toUpper();
    found.sublocation = part(geocode_place_get_area(place.get()));
    if (!found.sublocation)
        found.sublocation = part(geocode_place_get_name(place.get()));
    return found;
}

void lookUpLater(double latitude, double longitude, Answered answered, const QString &server)
{
    QThreadPool::globalInstance()->start([latitude, longitude, answered = std::move(answered), server] {
        const std::optional<Place> place = lookUp(latitude, longitude, server);
        MainThread::post([answered, place] { answered(place); });
    });
}

} // namespace ReverseGeocoder
