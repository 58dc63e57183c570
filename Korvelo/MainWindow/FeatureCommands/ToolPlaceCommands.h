#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "Platform/Network/ReverseGeocoder.h"

#include <functional>

// The Tools menu's commands on photo positions: Reverse Geocode fills the IPTC place
// fields from the photos' GPS, asking the geocoder once per small area, one question at a
// time; Import GPS Coordinates places photos on a GPX track by their capture times; Set
// GPS Coordinates writes one position into every chosen photo, or takes it away.
//
// Thread: main thread only.
class ToolPlaceCommands
{
public:
    // Asks for the place at a position (degrees) and answers on the main thread.
    using Geocoder = std::function<void(double latitude, double longitude, ReverseGeocoder::Answered answered)>;
    // The one the program uses: OpenStreetMap's Nominatim.
    static Geocoder openStreetMap();

    explicit ToolPlaceCommands(const CommandNeighbours &neighbours, Geocoder geocoder = openStreetMap());

    void reverseGeocode();
    void importGPX();
    void setGPS();

private:
    CommandNeighbours m_neighbours;
    Geocoder m_geocoder;
};
