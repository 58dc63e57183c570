#pragma once

#include <memory>

struct SheetTab;

// The listings of sheets on network folders, checked again after they opened since such a
// folder may list late.
class NetworkListings
{
public:
    virtual ~NetworkListings() = default;
    // A one-folder network sheet is listed again a while after it opened, and rescanned
    // (or marked stale) when the folder then holds more photos.
    virtual void recheckNetworkListing(const std::shared_ptr<SheetTab> &tab) = 0;
};
