#pragma once

// Moves the photos acted on to the Trash, after asking.
class PhotoDeleting
{
public:
    virtual ~PhotoDeleting() = default;

    virtual void deletePhotos() = 0;
};
