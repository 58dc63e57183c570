#include "Korvelo/Loupe/VideoPlayerView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVideoWidget>

namespace {

constexpr int barHeight = 32;
constexpr int barMargin = 12;

QToolButton *barButton(QWidget *bar, const QString &name, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(bar);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

VideoPlayerView::VideoPlayerView(QWidget *parent)
    : QWidget(parent)
    , m_player(new QMediaPlayer(this))
    , m_picture(new QVideoWidget(this))
    , m_bar(new QWidget(this))
    , m_playButton(barButton(m_bar, QStringLiteral("Play"), QStyle::SP_MediaPlay))
    , m_position(new QSlider(Qt::Horizontal, m_bar))
    , m_fullScreenButton(barButton(m_bar, QStringLiteral("Full Screen"), QStyle::SP_TitleBarMaxButton))
{
    setAccessibleName(QStringLiteral("Video"));
    setFocusPolicy(Qt::NoFocus);
    m_picture->setFocusPolicy(Qt::NoFocus);
    m_picture->setAccessibleName(QStringLiteral("Video picture"));
    m_player->setVideoOutput(m_picture);
    m_player->setAudioOutput(new QAudioOutput(this));

    m_bar->setAccessibleName(QStringLiteral("Playback controls"));
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30, 200));
    m_bar->setPalette(palette);
    m_position->setAccessibleName(QStringLiteral("Position"));
    m_position->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(m_playButton);
    row->addWidget(m_position, 1);
    row->addWidget(m_fullScreenButton);

    connect(m_playButton, &QToolButton::clicked, this, &VideoPlayerView::toggle);
    connect(m_fullScreenButton, &QToolButton::clicked, this,
            [this] { m_picture->setFullScreen(!m_picture->isFullScreen()); });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_position->isSliderDown())
            m_position->setValue(int(position));
    });
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int position) { m_player->setPosition(position); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { showPlaying(state == QMediaPlayer::PlayingState); });
}

void VideoPlayerView::open(const QUrl &url)
{
    m_player->pause();
    m_player->setSource(url);
}

QUrl VideoPlayerView::source() const
{
    return m_player->source();
}

void VideoPlayerView::toggle()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    const qint64 duration = m_player->duration();
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia || (duration > 0 && m_player->position() >= duration))
        m_player->setPosition(0);
    m_player->play();
}

void VideoPlayerView::showPlaying(bool playing)
{
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_playButton->setAccessibleName(name);
    m_playButton->setToolTip(name);
}

void VideoPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    placeBar();
}

void VideoPlayerView::placeBar()
{
    const int barWidth = qMin(width() - 2 * barMargin, 420);
    m_bar->setGeometry((width() - barWidth) / 2, height() - barHeight - barMargin, barWidth, barHeight);
    m_bar->raise();
}
