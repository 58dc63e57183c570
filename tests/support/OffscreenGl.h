#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>

// An OpenGL 3.3 core context on an offscreen surface, as the 360-degree viewer asks for,
// current on the calling thread from construction; isCurrent() is false where the machine
// gives none.
class OffscreenGl
{
public:
    OffscreenGl();
    OffscreenGl(const OffscreenGl &) = delete;
    OffscreenGl &operator=(const OffscreenGl &) = delete;

    bool isCurrent() const { return m_current; }
    // Makes the context current again, as deleting GL objects needs.
    void makeCurrent() { m_context.makeCurrent(&m_surface); }
    void doneCurrent() { m_context.doneCurrent(); }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    bool m_current = false;
};
