#include "Korvelo/Loupe/QtMultimedia/QtVideoPlayerView.h"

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

QtVideoPlayerView::QtVideoPlayerView(QWidget *parent)
    : VideoPlayerView(parent)
    , m_audio(new QAudioOutput(this))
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

    connect(m_playButton, &QToolButton::clicked, this, &QtVideoPlayerView::toggle);
    connect(m_fullScreenButton, &QToolButton::clicked, this,
            [this] { m_picture->setFullScreen(!m_picture->isFullScreen()); });
    connect(m_position, &QSlider::sliderMoved, this, [this](int position) { m_player->setPosition(position); });
    replacePlayer();
}

// A new player for each file: Qt's GStreamer pipeline can report the failure of a file
// it could not open after the next file was set, failing that one too.
void QtVideoPlayerView::replacePlayer()
{
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        delete m_player;
    }
    m_player = new QMediaPlayer(this);
    m_player->setVideoOutput(m_picture);
    m_player->setAudioOutput(m_audio);
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_position->isSliderDown())
            m_position->setValue(int(position));
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtVideoPlayerView::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtVideoPlayerView::retryAfterFailure, Qt::QueuedConnection);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { showPlaying(state == QMediaPlayer::PlayingState); });
}

void QtVideoPlayerView::open(const QUrl &url)
{
    m_playWhenOpen = false;
    m_retriesLeft = 2;
    replacePlayer();
    showPlaying(false);
    m_player->setSource(url);
}

// Qt 6.4's GStreamer player now and then fails a good file while opening it, when the
// demuxer's stream starts before the player has linked it ("not-linked"); a fresh player
// usually opens it. A file that really can't be played fails every time, and stays failed.
void QtVideoPlayerView::retryAfterFailure()
{
    if (m_player->mediaStatus() != QMediaPlayer::InvalidMedia || m_retriesLeft <= 0)
        return;
    --m_retriesLeft;
    const QUrl url = m_player->source();
    replacePlayer();
    m_player->setSource(url);
}

QUrl QtVideoPlayerView::source() const
{
    return m_player->source();
}

void QtVideoPlayerView::pause()
{
    m_player->pause();
}

void QtVideoPlayerView::toggle()
{
    const qint64 duration = m_player->duration();
    // The end-of-stream message can lag behind the last frame; at the end is ended.
    const bool atEnd = m_player->mediaStatus() == QMediaPlayer::EndOfMedia
                       || (duration > 0 && m_player->position() >= duration);
    if ((m_player->playbackState() == QMediaPlayer::PlayingState && !atEnd) || m_playWhenOpen) {
        m_playWhenOpen = false;
        m_player->pause();
        return;
    }
    // GStreamer's pipeline can stall for good when told to play while it is still
    // prerolling the file, so the request waits for the file to be open.
    if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia) {
        m_playWhenOpen = true;
        return;
    }
    if (atEnd)
        m_player->setPosition(0);
    m_player->play();
}

void QtVideoPlayerView::mediaStatusChanged()
{
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (!m_playWhenOpen || status == QMediaPlayer::LoadingMedia)
        return;
    m_playWhenOpen = false;
    if (status == QMediaPlayer::LoadedMedia)
        m_player->play();
}

void QtVideoPlayerView::showPlaying(bool playing)
{
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_playButton->setAccessibleName(name);
    m_playButton->setToolTip(name);
}

void QtVideoPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    placeBar();
}

void QtVideoPlayerView::placeBar()
{
    const int barWidth = qMin(width() - 2 * barMargin, 420);
    m_bar->setGeometry((width() - barWidth) / 2, height() - barHeight - barMargin, barWidth, barHeight);
    m_bar->raise();
}

// The module's entry point for VideoPlayerView::make: the player belongs to `parent`.
extern "C" VideoPlayerView *korveloMakeVideoPlayerView(QWidget *parent)
{
    return new QtVideoPlayerView(parent);
}
