#pragma once

#include "Korvelo/Loupe/PanoLook.h"
#include "Korvelo/Loupe/PanoParameters.h"
#include "Korvelo/Loupe/Pano360View.h"
#include "KorveloCore/Media360/PanoRig.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>

class PanoSurface;
class PanoPlayer;
class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

// The 360-degree viewer of the loupe: the recording as a sphere to look round in, drawn by
// OpenGL, with a bar of play button, position slider, time and the steadiness switch, and
// a status line while it opens or when it can't. Drag to turn, click to centre and zoom in,
// Ctrl-click to zoom out, wheel or pinch to zoom, double-click to reset. The recording's
// description is read and its pictures decoded off the main thread.
//
// Thread: main thread only.
class PanoViewer : public Pano360View
{
    Q_OBJECT

public:
    // Defaults key of the steadiness switch; a value that is not a Boolean means on.
    static const QString stabiliseKey;
    static const QString unreadableText;
    static const QString tracksText;
    static const QString openingText;

    explicit PanoViewer(QWidget *parent = nullptr);
    ~PanoViewer() override;

    void load(const QStringList &files) override;
    void stop() override;
    void play() override;
    void pause() override;
    std::optional<double> rate() const override;

    // The play button's rule, as the loupe's toggle applies it.
    void playPressed();

    const PanoLook &look() const { return m_look; }
    // The text the status line shows; empty when hidden.
    QString status() const;
    const std::optional<PanoRig> &rig() const { return m_rig; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildBar();
    void placeControls();
    void showStatus(const QString &text);
    void opened(quint64 generation, const std::optional<PanoRig> &rig, const QList<QSize> &natural);
    void startPlayer();
    void takePictures();
    void showTime();
    void showPlaying(bool playing);
    void slid();
    void lookChanged();
    bool steadyOn() const;
    PanoParameters::Block parameters(QSize drawable, const QList<QSize> &pictures) const;

    PanoSurface *m_canvas;
    QWidget *m_bar;
    QToolButton *m_playButton;
    QSlider *m_slider;
    QLabel *m_timeLabel;
    QCheckBox *m_steady;
    QLabel *m_status;

    QStringList m_files;
    std::optional<PanoRig> m_rig;
    QList<QSize> m_natural; // each source's picture size as recorded
    std::unique_ptr<PanoPlayer> m_player;
    quint64 m_generation = 0; // a load's results are taken only while it is the latest
    quint64 m_shownSerial[2] = {0, 0};
    std::optional<double> m_frameTime; // the time of source 0's picture on screen
    PanoLook m_look;
    QPoint m_lastPointer;
    bool m_opened = false; // the player has shown its first pictures
    bool m_dragged = false;
    bool m_secondClick = false;
    bool m_sliding = false;
};
