/*
 * Keeps the newest picture of each slot in memory until the next paint, when the OpenGL context is
 * current and PanoProgram can upload it. The setters therefore need no context, and a picture
 * replaced before the paint is never uploaded. paintGL() clears, uploads, asks its owner for the
 * parameters and draws, in that order.
 */
#include "Korvelo/Loupe/QtOpenGL/PanoCanvas.h"

#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"

#include <QSurfaceFormat>

PanoCanvas::PanoCanvas(QWidget *parent)
    : QOpenGLWidget(parent)
{
    QSurfaceFormat wanted = format();
    // The format must be settled before the context is made; where OpenGL ES is the default, the
    // version is left alone.
    if (QSurfaceFormat::defaultFormat().renderableType() != QSurfaceFormat::OpenGLES) {
        wanted.setVersion(3, 3);
        wanted.setProfile(QSurfaceFormat::CoreProfile);
    }
    setFormat(wanted);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("360-degree view"));
}

PanoCanvas::~PanoCanvas()
{
    // The textures belong to the context: they go while it is current.
    makeCurrent();
    m_program.reset();
    doneCurrent();
}

void PanoCanvas::setPicture(int slot, const QImage &picture)
{
    if (slot == 0 || slot == 1)
        m_waiting[slot] = {picture, {}};
    update();
}

void PanoCanvas::setPicture(int slot, const YuvPlanes &picture)
{
    if (slot == 0 || slot == 1)
        m_waiting[slot] = {{}, picture};
    update();
}

void PanoCanvas::clearPictures()
{
    m_waiting[0] = m_waiting[1] = {};
    m_cleared = true;
    update();
}

void PanoCanvas::initializeGL()
{
    m_program = std::make_unique<PanoProgram>();
}

void PanoCanvas::paintGL()
{
    // The clearing goes first, so that pictures set after clearPictures() survive it.
    if (std::exchange(m_cleared, false))
        m_program->clearPictures();
    for (int slot = 0; slot < 2; ++slot) {
        const Waiting waiting = std::exchange(m_waiting[slot], {});
        if (!waiting.planes.isNull())
            m_program->setPicture(slot, waiting.planes);
        else if (!waiting.image.isNull())
            m_program->setPicture(slot, waiting.image);
    }
    // In device pixels: 800 by 600 at a ratio of 2 is 1600 by 1200.
    const QSize drawable = size() * devicePixelRatio();
    const QList<QSize> pictures{m_program->pictureSize(0), m_program->pictureSize(1)};
    m_program->draw(parameters ? parameters(drawable, pictures) : PanoParameters::Block(), drawable);
}

// The module's entry point for PanoSurface::make: the canvas belongs to `parent`.
extern "C" PanoSurface *korveloMakePanoSurface(QWidget *parent)
{
    return new PanoCanvas(parent);
}
