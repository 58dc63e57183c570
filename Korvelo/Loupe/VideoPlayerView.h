#pragma once

#include <QUrl>
#include <QWidget>

class QMediaPlayer;
class QToolButton;
class QVideoWidget;

// The loupe's flat-video player: the picture, and a small bar floating over its lower
// edge with play and pause, the position and full screen. Neither the picture nor the bar
// takes the keyboard focus, so the loupe's keys keep working while a video is shown. The
// backend recognises the container by its content, so a camera's 360-degree file opens
// as the MP4 it is whatever its extension.
//
// Qt Multimedia brings a dozen libraries no launch needs, so the player itself lives in
// the multimedia module (LazyModule), loaded when the first video is shown.
//
// Thread: main thread only.
class VideoPlayerView : public QWidget
{
public:
    // A player in `parent`; none when the module is missing (which is logged).
    static VideoPlayerView *make(QWidget *parent);

    // Opens the file in a new player; playback does not start by itself and does not loop.
    virtual void open(const QUrl &url) = 0;
    virtual QUrl source() const = 0;

    // Pauses when playing; otherwise plays, from the start when the video has ended. Asked
    // while the file is still opening, it plays once the file is open.
    virtual void toggle() = 0;
    virtual void pause() = 0;

    virtual QMediaPlayer *player() const = 0;
    virtual QVideoWidget *picture() const = 0;
    virtual QToolButton *playButton() const = 0;

protected:
    explicit VideoPlayerView(QWidget *parent)
        : QWidget(parent)
    {
    }
};
