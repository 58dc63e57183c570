#pragma once

class ImagePipeline;

// The picture loader of the shown sheet's thumbnails and loupe pictures.
class SheetPictures
{
public:
    virtual ~SheetPictures() = default;

    virtual ImagePipeline *pipeline() const = 0;
};
