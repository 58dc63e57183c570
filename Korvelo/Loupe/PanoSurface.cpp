/*
 * Makes the surface that shows the 360-degree picture, from the OpenGL module if its maker
 * function is found, else a label that explains the gap. The label accepts the same calls and
 * ignores pictures, so callers need no special case.
 */
#include "Korvelo/Loupe/PanoSurface.h"

#include "Platform/Process/LazyModule.h"

#include <QLabel>

namespace {

// Where the module is missing: the viewer's controls stay, the view says why it is empty.
class MissingPanoSurface : public QLabel, public PanoSurface
{
public:
    explicit MissingPanoSurface(QWidget *parent)
        : QLabel(missingText(), parent)
    {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        // Mouse events pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("360-degree view"));
    }

    static QString missingText()
    {
        return QStringLiteral("The 360-degree view is missing from this installation of Korvelo (its OpenGL module).");
    }

    QWidget *widget() override { return this; }
    void setPicture(int, const QImage &) override {}
    void setPicture(int, const YuvPlanes &) override {}
    void clearPictures() override {}
};

} // namespace

PanoSurface *PanoSurface::make(QWidget *parent)
{
    // Static, so the lookup runs once and its result, found or not, holds for the process.
    static const auto make = LazyModule::function<PanoSurface *(QWidget *parent)>("korvelo-opengl", "korveloMakePanoSurface");
    if (make)
        return make(parent);
    return new MissingPanoSurface(parent);
}
