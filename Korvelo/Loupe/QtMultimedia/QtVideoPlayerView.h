/*
 * Plays one video file at a time with a bar of controls over the picture, making a fresh
 * QMediaPlayer for each open() and each retry.
 */
#pragma once

#include "Korvelo/Loupe/VideoPlayerView.h"

class QAudioOutput;
class QSlider;

// VideoPlayerView through Qt Multimedia's player and video widget, inside the multimedia
// module.
//
// Thread: main thread only.
class QtVideoPlayerView final : public VideoPlayerView
{
    Q_OBJECT

public:
    explicit QtVideoPlayerView(QWidget *parent);

    void open(const QUrl &url) override;
    QUrl source() const override;
    void toggle() override;
    void pause() override;

    // Valid only until the next open() or retry, which deletes this player.
    QMediaPlayer *player() const override { return m_player; }
    QVideoWidget *picture() const override { return m_picture; }
    QToolButton *playButton() const override { return m_playButton; }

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
    // A toggle() to play that came while the file was loading; mediaStatusChanged() settles it.
    bool m_playWhenOpen = false;
    int m_retriesLeft = 0;
};
