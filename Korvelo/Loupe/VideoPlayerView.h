#pragma once

#include <QUrl>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// The loupe's flat-video player: the picture, and a small bar floating over its lower
// edge with play and pause, the position and full screen. Neither the picture nor the bar
// takes the keyboard focus, so the loupe's keys keep working while a video is shown. The
// backend recognises the container by its content, so a camera's 360-degree file opens
// as the MP4 it is whatever its extension.
//
// Thread: main thread only.
class VideoPlayerView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPlayerView(QWidget *parent = nullptr);

    // Opens the file in a new player; playback does not start by itself and does not loop.
    void open(const QUrl &url);
    QUrl source() const;

    // Pauses when playing; otherwise plays, from the start when the video has ended. Asked
    // while the file is still opening, it plays once the file is open.
    void toggle();

    QMediaPlayer *player() const { return m_player; }
    QVideoWidget *picture() const { return m_picture; }
    QToolButton *playButton() const { return m_playButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBar();
    void showPlaying(bool playing);
    void mediaStatusChanged();
    void replacePlayer();
    void retryAfterFailure();

    QAudioOutput *m_audio;
    QMediaPlayer *m_player = nullptr;
    QVideoWidget *m_picture;
    QWidget *m_bar;
    QToolButton *m_playButton;
    QSlider *m_position;
    QToolButton *m_fullScreenButton;
    bool m_playWhenOpen = false;
    int m_retriesLeft = 0;
};
