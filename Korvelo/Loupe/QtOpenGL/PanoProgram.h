#pragma once

#include "Korvelo/Loupe/PanoParameters.h"
#include "Korvelo/Loupe/QtOpenGL/PanoShader.h"
#include "KorveloCore/Media360/YuvPlanes.h"

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QSize>

#include <map>
#include <memory>

// The 360-degree viewer's drawing on the current OpenGL context (3.3 core or ES 3.0): the
// shader, the two picture textures and the one-triangle draw. A shader that fails to build
// leaves nothing drawn but black, and says why once in the log.
//
// Thread: the thread of the context it was made on, with that context current.
class PanoProgram : protected QOpenGLExtraFunctions
{
public:
    // Builds on the current context.
    PanoProgram();
    ~PanoProgram();
    PanoProgram(const PanoProgram &) = delete;
    PanoProgram &operator=(const PanoProgram &) = delete;

    bool isReady() const { return m_ready; }
    // The largest texture side the context takes.
    int largestTexture() const { return m_largestTexture; }

    // Replaces the picture of slot 0 or 1 (8-bit RGBA, row 0 at the top); one larger than
    // the context takes is shrunk first.
    void setPicture(int slot, const QImage &picture);
    // The same for a picture in planes, which go up as they are, a third of RGBA's bytes,
    // and are turned into RGB as they are drawn.
    void setPicture(int slot, const YuvPlanes &picture);
    QSize pictureSize(int slot) const;
    bool hasPicture(int slot) const { return !pictureSize(slot).isEmpty(); }
    void clearPictures();

    // Clears the viewport to black, then draws the view when the program and slot 0's
    // picture are there; slot 1 stands in for itself only when it has a picture.
    void draw(const PanoParameters::Block &parameters, QSize viewport);

private:
    struct Texture
    {
        GLuint name = 0;
        QSize size;             // as allocated
        GLint internalFormat = 0;
    };
    // A slot's textures: the RGBA picture or the luma plane, then Cb and Cr.
    struct Slot
    {
        Texture textures[3];
        QSize size; // the picture's, empty when there is none
        bool planar = false;
        QMatrix4x4 toRgb;
    };
    // Uploads pixels whose rows are `rowLength` pixels apart, replacing the texture's
    // contents in place when its size and format stay.
    void upload(Texture &texture, GLint internalFormat, GLenum format, QSize size, int rowLength, const void *pixels);
    void bindSlot(int unit, const Slot &slot, int chromaUnit);
    // The program for a way of drawing, built on first need; null when it doesn't build.
    QOpenGLShaderProgram *programFor(const PanoShader::Way &way);

    // By way; null where the program didn't build. A viewer draws a handful of ways.
    std::map<PanoShader::Way, std::unique_ptr<QOpenGLShaderProgram>> m_programs;
    QOpenGLVertexArrayObject m_vertices;
    Slot m_slots[2];
    bool m_ready = false;
    int m_largestTexture = 0;
};
