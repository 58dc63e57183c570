#pragma once

class ThumbOfferBar;

// The bar over the grid that offers to build a network sheet's thumbnails; made with the
// window's controller after its roles, so it is asked for when needed.
class ThumbOfferHolder
{
public:
    virtual ~ThumbOfferHolder() = default;

    virtual ThumbOfferBar *thumbOffer() const = 0;
};
