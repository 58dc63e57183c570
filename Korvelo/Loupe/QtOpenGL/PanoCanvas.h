#pragma once

#include "Korvelo/Loupe/PanoSurface.h"

#include <QOpenGLWidget>

#include <memory>

class PanoProgram;

// The 360-degree viewer's surface drawn with OpenGL (PanoSurface).
//
// Thread: main thread only.
class PanoCanvas : public QOpenGLWidget, public PanoSurface
{
    Q_OBJECT

public:
    explicit PanoCanvas(QWidget *parent = nullptr);
    ~PanoCanvas() override;

    QWidget *widget() override { return this; }
    void setPicture(int slot, const QImage &picture) override;
    void setPicture(int slot, const YuvPlanes &picture) override;
    void clearPictures() override;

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
