#pragma once

#include <QList>
#include <QStringList>

class Photo;

// Reads a drag's files back as photos of the shown sheet.
class DraggedPhotos
{
public:
    virtual ~DraggedPhotos() = default;

    // The shown sheet's photos among `files`, in the drag's order.
    virtual QList<Photo> photosInDrag(const QStringList &files) const = 0;
};
