/*
 * Gives surface and context the same 3.3 core format before creating them, and records whether the
 * context became current.
 */
#include "tests/support/OffscreenGl.h"

#include <QSurfaceFormat>

OffscreenGl::OffscreenGl()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    m_surface.setFormat(format);
    m_surface.create();
    m_context.setFormat(format);
    m_current = m_context.create() && m_context.makeCurrent(&m_surface);
}
