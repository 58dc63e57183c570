#pragma once

#include "Platform/ReverseGeocoder.h"

// ReverseGeocoder's question to a Nominatim server through geocode-glib, inside the
// desktop-services module (LazyModule): geocode-glib brings an HTTP library with its
// Kerberos, proxy and compression libraries, which no launch needs.
namespace GeocodeGlibLookup {

// The place `server` names at the position (degrees, on the globe), asked as
// `userAgent`; none when it names none or can't be reached. Blocks for the network.
std::optional<ReverseGeocoder::Place> place(double latitude, double longitude, const QString &server,
                                            const QByteArray &userAgent);

} // namespace GeocodeGlibLookup
