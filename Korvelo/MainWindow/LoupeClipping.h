#pragma once

#include "Korvelo/MainWindow/Seams/Loupe/ClippingControl.h"

#include <QImage>
#include <QObject>
#include <QString>

class CullSheet;
class CurrentFile;
class SheetPictures;

// The loupe's clipping overlay: the highlights and shadows past the clipping levels marked
// over the picture the loupe shows.
//
// Threads: main thread only; the overlay is computed on a worker and applied here.
class LoupeClipping : public QObject, public ClippingControl
{
    Q_OBJECT

public:
    // What the overlay reaches, each through the part of its owner it needs.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetPictures &pictures;
        CurrentFile &current;
    };
    explicit LoupeClipping(const Neighbours &neighbours);

    // New clipping levels in the settings mark the loupe's picture again.
    void wireClipping();
    // The loupe's clipping control: 0 off, 1 highlights, 2 shadows, 3 both.
    // The side panel's control holds it.
    int clippingSegment() const override;
    void setClippingSegment(int segment) override;
    // The control's action.
    void clippingChanged() { refreshClipping(); }
    // Computes the overlay of the picture the loupe shows in the background.
    void refreshClipping() override;
    // The overlay the loupe's clipping layer shows; null while hidden.
    const QImage &clippingOverlay() const { return m_clippingOverlay; }

signals:
    // A clipping overlay computation ended, applied or dropped as stale.
    void clippingDone();

private:
    void applyClipping(const QString &url, int segment, const QImage &overlay);

    CullSheet &m_sheet;
    SheetPictures &m_pictures;
    CurrentFile &m_current;
    QImage m_clippingOverlay;
};
