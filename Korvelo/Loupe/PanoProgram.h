#pragma once

#include "Korvelo/Loupe/PanoParameters.h"

#include <QImage>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QSize>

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
    QSize pictureSize(int slot) const;
    bool hasPicture(int slot) const { return !pictureSize(slot).isEmpty(); }
    void clearPictures();

    // Clears the viewport to black, then draws the view when the program and slot 0's
    // picture are there; slot 1 stands in for itself only when it has a picture.
    void draw(const PanoParameters::Block &parameters, QSize viewport);

private:
    QOpenGLShaderProgram m_program;
    QOpenGLVertexArrayObject m_vertices;
    GLuint m_textures[2] = {0, 0};
    QSize m_sizes[2];
    bool m_ready = false;
    int m_largestTexture = 0;
};
