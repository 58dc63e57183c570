#pragma once

#include "Korvelo/Loupe/PanoParameters.h"
#include "KorveloCore/Media360/YuvPlanes.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

class QWidget;

// The 360-degree viewer's drawing surface: it uploads the newest picture of each source
// and draws the view with the parameters its owner gives for the drawable's size. Pointer
// events pass through it to the viewer.
//
// It draws with OpenGL, whose Qt libraries nothing else needs, so the surface lives in the
// OpenGL module (LazyModule), loaded when the first 360-degree file is shown. Without the
// module the surface says that this part of the program is missing.
//
// Thread: main thread only.
class PanoSurface
{
public:
    // A surface whose widget belongs to `parent` and takes the surface with it.
    static PanoSurface *make(QWidget *parent);
    virtual ~PanoSurface() = default;

    virtual QWidget *widget() = 0;

    // The parameter block for a drawable of this size, asked for at every paint, given the
    // sizes of the two pictures as uploaded (empty where there is none).
    std::function<PanoParameters::Block(QSize drawable, const QList<QSize> &pictures)> parameters;

    // Takes a source's newest picture, RGBA or in planes; it is uploaded at the next paint.
    virtual void setPicture(int slot, const QImage &picture) = 0;
    virtual void setPicture(int slot, const YuvPlanes &picture) = 0;
    // Forgets the pictures: the view draws black until new ones come.
    virtual void clearPictures() = 0;
};
