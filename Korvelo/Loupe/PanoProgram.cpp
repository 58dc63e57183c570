/*
 * Uploads up to two pictures as textures and draws the view from them with one triangle. The
 * constructor builds the shader and textures, setPicture fills a slot and draw uses what is there.
 * The recorded sizes connect them: a slot has a picture when its size is not empty. Construction,
 * uploads, drawing and destruction need the context current.
 */
#include "Korvelo/Loupe/PanoProgram.h"

#include "Korvelo/Loupe/PanoShader.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

namespace {

Q_LOGGING_CATEGORY(panoGlLog, "korvelo.pano360.gl")

} // namespace

PanoProgram::PanoProgram()
{
    initializeOpenGLFunctions();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_largestTexture);
    const bool es = QOpenGLContext::currentContext()->isOpenGLES();
    // The chain stops at the first failing stage, so the log below tells of that stage.
    m_ready = m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, PanoShader::vertex(es))
              && m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, PanoShader::fragment(es)) && m_program.link();
    if (!m_ready) {
        // Static, so the warning comes once per process, not once per viewer.
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(panoGlLog) << "the 360-degree view's shader did not build; the view stays black:" << m_program.log();
    }
    // A core profile draws nothing without a vertex array, even one that holds nothing.
    m_vertices.create();
    glGenTextures(2, m_textures);
    for (const GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

PanoProgram::~PanoProgram()
{
    // Deletes through the current context, so the owner must make it current before destroying
    // this object.
    glDeleteTextures(2, m_textures);
}

void PanoProgram::setPicture(int slot, const QImage &picture)
{
    if (slot < 0 || slot > 1 || picture.isNull())
        return;
    QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (m_largestTexture > 0 && (rgba.width() > m_largestTexture || rgba.height() > m_largestTexture)) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCInfo(panoGlLog) << "a 360-degree picture of" << rgba.size() << "is shrunk to the largest texture," << m_largestTexture;
        rgba = rgba.scaled(m_largestTexture, m_largestTexture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    glBindTexture(GL_TEXTURE_2D, m_textures[slot]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // OpenGL counts the row length in pixels, hence the bytes divided by 4 for RGBA; this respects
    // any padding in the image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, int(rgba.bytesPerLine() / 4));
    // A picture of the same size, such as the next frame of a video, reuses the texture's storage.
    if (rgba.size() == m_sizes[slot])
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgba.width(), rgba.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    // Pixel store settings belong to the context, so the row length goes back to its default for
    // other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_sizes[slot] = rgba.size();
}

QSize PanoProgram::pictureSize(int slot) const
{
    // Another slot gives an invalid size, which hasPicture reads as no picture.
    return slot == 0 || slot == 1 ? m_sizes[slot] : QSize();
}

void PanoProgram::clearPictures()
{
    // Makes no OpenGL call: the textures keep their storage, draw shows black, and the next
    // setPicture allocates anew.
    m_sizes[0] = m_sizes[1] = QSize();
}

void PanoProgram::draw(const PanoParameters::Block &parameters, QSize viewport)
{
    glViewport(0, 0, viewport.width(), viewport.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!m_ready || !hasPicture(0))
        return;
    m_program.bind();
    // Sends only the rows in use, four floats each.
    m_program.setUniformValueArray("P", reinterpret_cast<const GLfloat *>(parameters.rows.data()), parameters.count, 4);
    m_program.setUniformValue("picture0", 0);
    m_program.setUniformValue("picture1", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures[0]);
    glActiveTexture(GL_TEXTURE1);
    // With no second picture, both samplers read the first, so neither is left without a texture.
    glBindTexture(GL_TEXTURE_2D, m_textures[hasPicture(1) ? 1 : 0]);
    m_vertices.bind();
    // No vertex buffer feeds this draw; the vertex shader has to produce the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m_vertices.release();
    glBindTexture(GL_TEXTURE_2D, 0);
    // Leaves unit 0 active, with both units unbound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_program.release();
}
