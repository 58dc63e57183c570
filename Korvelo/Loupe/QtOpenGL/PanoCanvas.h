#pragma once

#include "Korvelo/Loupe/PanoParameters.h"
#include "KorveloCore/Media360/YuvPlanes.h"

#include <QImage>
#include <QList>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

class PanoProgram;

// The OpenGL surface of the 360-degree viewer: it uploads the newest picture of each source
// and draws the view with the parameters its owner gives for the drawable's size. Pointer
// events pass through it to the viewer.
//
// Thread: main thread only.
class PanoCanvas : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit PanoCanvas(QWidget *parent = nullptr);
    ~PanoCanvas() override;

    // The parameter block for a drawable of this size, asked for at every paint, given the
    // sizes of the two pictures as uploaded (empty where there is none).
    std::function<PanoParameters::Block(QSize drawable, const QList<QSize> &pictures)> parameters;

    // Takes a source's newest picture, RGBA or in planes; it is uploaded at the next paint.
    void setPicture(int slot, const QImage &picture);
    void setPicture(int slot, const YuvPlanes &picture);
    // Forgets the pictures: the view draws black until new ones come.
    void clearPictures();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    struct Waiting
    {
        QImage image;
        YuvPlanes planes;
    };
    std::unique_ptr<PanoProgram> m_program;
    Waiting m_waiting[2]; // the one not null, if either
    bool m_cleared = false;
};
