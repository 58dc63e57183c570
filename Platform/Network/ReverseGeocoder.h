#pragma once

#include <QString>

#include <functional>
#include <optional>

// Place names for a GPS position, asked of a Nominatim server (OpenStreetMap's unless
// told otherwise) for its JSON over HTTP: the desktop has no geocoder of its own. One
// question at a time is the caller's to keep; OpenStreetMap's server allows one a second.
namespace ReverseGeocoder {

// What the server names at a position; each part only when it gave one.
struct Place
{
    std::optional<QString> city;        // the city, town, village or hamlet
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> countryCode; // in capitals ("GB")
    std::optional<QString> sublocation; // the suburb, else the place's own name

    bool operator==(const Place &) const = default;
};

inline const QString openStreetMap = QStringLiteral("https://nominatim.openstreetmap.org");

// Asks `server` for the place at the position (degrees) and waits for the answer: none
// when the server finds no place, refuses, answers something else, or can't be reached.
// Never throws. Any thread but the main thread, which it would hold up for as long as
// the network takes.
std::optional<Place> lookUp(double latitude, double longitude, const QString &server = openStreetMap);

// The same on a thread of its own; `answered` runs on the main thread.
using Answered = std::function<void(const std::optional<Place> &place)>;
void lookUpLater(double latitude, double longitude, Answered answered, const QString &server = openStreetMap);

} // namespace ReverseGeocoder
