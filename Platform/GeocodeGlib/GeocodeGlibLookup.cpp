// GLib's headers name a struct member "signals", which Qt defines as a keyword: they
// come first, before any Qt header.
#include <geocode-glib/geocode-glib.h>

#include "Platform/GeocodeGlib/GeocodeGlibLookup.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(geocoderLog, "korvelo.geocoder")

struct Unref
{
    // unique_ptr calls this only for a non-null pointer, so a failed resolve releases nothing.
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

// Null and empty text both give nullopt, so a part that is set holds text.
std::optional<QString> part(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace

// Builds the backend, position and query, then resolves them in one blocking call. The Owned
// locals drop their references on every return path.
std::optional<ReverseGeocoder::Place> GeocodeGlibLookup::place(double latitude, double longitude, const QString &server,
                                                              const QByteArray &userAgent)
{
    const Owned<GeocodeNominatim> backend(geocode_nominatim_new(server.toUtf8().constData(), ""));
    // The closing nullptr ends the variadic list of property names and values.
    g_object_set(backend.get(), "user-agent", userAgent.constData(), nullptr);
    const Owned<GeocodeLocation> location(geocode_location_new(latitude, longitude, GEOCODE_LOCATION_ACCURACY_UNKNOWN));
    const Owned<GeocodeReverse> reverse(geocode_reverse_new_for_location(location.get()));
    // Ties the query to the backend made for `server`; otherwise geocode-glib would use its
    // default one.
    geocode_reverse_set_backend(reverse.get(), GEOCODE_BACKEND(backend.get()));
    // Must start null, as GLib's error convention requires.
    GError *error = nullptr;
    const Owned<GeocodePlace> place(geocode_reverse_resolve(reverse.get(), &error));
    // The message is read only if an error was set, and before g_clear_error() frees it and nulls
    // the pointer.
    if (!place) {
        qCInfo(geocoderLog) << "no place at" << latitude << longitude << ":" << (error ? error->message : "");
        g_clear_error(&error);
        return std::nullopt;
    }
    ReverseGeocoder::Place found;
    // geocode-glib keeps Nominatim's city and village as the place's town.
    found.city = part(geocode_place_get_town(place.get()));
    found.state = part(geocode_place_get_state(place.get()));
    found.country = part(geocode_place_get_country(place.get()));
    // "gb" becomes "GB", the capitals Place promises; without a code the member stays empty.
    if (const std::optional<QString> code = part(geocode_place_get_country_code(place.get())))
        found.countryCode = code->toUpper();
    // The area wins and the place's name only fills in: no area and the name "Tower Bridge" give
    // "Tower Bridge".
    found.sublocation = part(geocode_place_get_area(place.get()));
    if (!found.sublocation)
        found.sublocation = part(geocode_place_get_name(place.get()));
    return found;
}

// The module's entry point for ReverseGeocoder::lookUp.
extern "C" std::optional<ReverseGeocoder::Place> korveloLookUpPlace(double latitude, double longitude,
                                                                    const QString &server, const QByteArray &userAgent)
{
    return GeocodeGlibLookup::place(latitude, longitude, server, userAgent);
}
