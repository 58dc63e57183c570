/*
 * Plays a 360-degree recording in a widget and turns the current look into the parameters for each
 * paint. load() reads the rig on a worker thread, opened() takes the answer on the main thread,
 * and startPlayer() opens the player, whose pictures takePictures() hands to the canvas. The
 * canvas asks back for its parameters when it paints, so a changed look or switch needs no more
 * than an update(). m_generation ties a worker's answer to the load that asked for it, and
 * m_opened holds back play() until the player has reported itself open.
 */
#include "Korvelo/Loupe/PanoViewer.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Loupe/PanoSurface.h"
#include "KorveloCore/Media360/PanoPlayer.h"
#include "KorveloCore/Media360/Video.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int barHeight = 30;
// Playback within this of the end starts again from the beginning.
constexpr double endSlack = 0.05;
// Pictures are decoded no larger than this; the view shrinks further what its OpenGL takes.
const QSize largestPicture(8192, 8192);
const QColor controlTint(Qt::white);

// What the worker hands back to the main thread; without a rig, natural stays empty.
struct Description
{
    std::optional<PanoRig> rig;
    QList<QSize> natural;
};

// The slider counts in whole numbers, so it works in milliseconds and slid() divides by 1000
// again. Rounding to the nearest makes 1.2346 s 1235, not 1234.
int milliseconds(double seconds)
{
    return int(std::lround(seconds * 1000));
}

} // namespace

const QString PanoViewer::stabiliseKey = QStringLiteral("pano360Stabilise");
const QString PanoViewer::unreadableText = QStringLiteral("Korvelo can't read this camera's 360 layout yet.");
const QString PanoViewer::tracksText = QStringLiteral("This 360 file's lens tracks couldn't be opened.");
const QString PanoViewer::openingText = QStringLiteral("Opening 360 video…");

PanoViewer::PanoViewer(QWidget *parent)
    : Pano360View(parent)
    , m_canvas(PanoSurface::make(this))
    , m_bar(new QWidget(this))
    , m_playButton(new QToolButton(m_bar))
    , m_slider(new QSlider(Qt::Horizontal, m_bar))
    , m_timeLabel(new QLabel(m_bar))
    , m_steady(new QCheckBox(m_bar))
    , m_status(new QLabel(this))
{
    setAccessibleName(QStringLiteral("360-degree viewer"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    m_canvas->parameters = [this](QSize drawable, const QList<QSize> &pictures) { return parameters(drawable, pictures); };
    buildBar();
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 204); font-size: 12pt;"));
    m_status->hide();
    m_bar->raise();
    m_status->raise();
}

// Defined here, where PanoPlayer is a complete type: the header only declares it, and unique_ptr
// must be able to delete it.
PanoViewer::~PanoViewer() = default;

void PanoViewer::buildBar()
{
    m_bar->setAccessibleName(QStringLiteral("Playback"));
    m_bar->setAutoFillBackground(true);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Window, QColor(0, 0, 0, 140));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    m_bar->setPalette(barPalette);

    m_playButton->setAutoRaise(true);
    m_playButton->setEnabled(false);
    m_playButton->setIconSize(QSize(16, 16));
    showPlaying(false);
    connect(m_playButton, &QToolButton::clicked, this, &PanoViewer::playPressed);

    m_slider->setAccessibleName(QStringLiteral("Playback position"));
    m_slider->setRange(0, 10);
    m_slider->setEnabled(false);
    m_slider->setFocusPolicy(Qt::NoFocus);
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        // A drag pauses playback and leaves it paused; a click on the track keeps it going.
        m_sliding = true;
        pause();
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_sliding = false; });
    connect(m_slider, &QSlider::sliderMoved, this, &PanoViewer::slid);
    // Clicks on the track and other steps arrive here; a drag is left to sliderMoved, so that it
    // doesn't seek twice.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            slid();
    });

    m_timeLabel->setAccessibleName(QStringLiteral("Time"));
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(11);
    m_timeLabel->setFont(digits);

    m_steady->setFocusPolicy(Qt::NoFocus);
    // Set before toggled is connected, so that restoring the stored choice doesn't write it back.
    m_steady->setChecked(Defaults::standard().boolValue(stabiliseKey).value_or(true));
    m_steady->hide();
    connect(m_steady, &QCheckBox::toggled, this, [this](bool on) {
        Defaults::standard().setValue(stabiliseKey, on);
        m_canvas->widget()->update();
    });
}

void PanoViewer::showPlaying(bool playing)
{
    const QString name = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_playButton->setIcon(QIcon(Symbols::pixmap(playing ? Symbols::Symbol::Pause : Symbols::Symbol::Play, QSizeF(16, 16), controlTint,
                                                devicePixelRatioF())));
    m_playButton->setAccessibleName(name);
    m_playButton->setToolTip(name);
}

void PanoViewer::resizeEvent(QResizeEvent *event)
{
    Pano360View::resizeEvent(event);
    placeControls();
}

// The bar is laid out from the right, as the switch's width depends on its title. With a width of
// 800 and a switch 90 wide, the switch starts at 698, the time at 586, and the slider runs from 38
// to 578. The switch's room is kept while it is hidden.
void PanoViewer::placeControls()
{
    const int w = width();
    const int h = height();
    m_canvas->widget()->setGeometry(rect());
    m_bar->setGeometry(0, h - barHeight, w, barHeight);
    m_playButton->setGeometry(8, 4, 22, 22);
    m_steady->adjustSize();
    const int steadyLeft = w - m_steady->width() - 12;
    m_steady->move(steadyLeft, (barHeight - m_steady->height()) / 2);
    const int timeLeft = steadyLeft - 112;
    m_timeLabel->setGeometry(timeLeft, 8, 100, 14);
    m_slider->setGeometry(38, 5, std::max(timeLeft - 46, 40), 20);
    m_status->adjustSize();
    m_status->move((w - m_status->width()) / 2, h / 2 - m_status->height());
}

void PanoViewer::showStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    placeControls();
}

// isVisible() is also false while a parent is hidden, so the text is reported only when the viewer
// itself is on show.
QString PanoViewer::status() const
{
    return m_status->isVisible() ? m_status->text() : QString();
}

void PanoViewer::load(const QStringList &files)
{
    if (files == m_files)
        return;
    // stop() comes first: it empties m_files and raises m_generation, so the new list and the
    // number that the worker's answer carries must be taken after it.
    stop();
    m_files = files;
    m_rig.reset();
    showStatus(openingText);
    m_look.reset();
    m_canvas->widget()->update();
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<Description>(this);
    connect(watcher, &QFutureWatcher<Description>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const Description description = watcher->result();
        opened(generation, description.rig, description.natural);
    });
    // The worker has its own copy of the list and touches no member, so it may outlast the viewer.
    // The watcher is the viewer's child and goes with it, and then no answer is delivered.
    watcher->setFuture(QtConcurrent::run([files] {
        Description description{PanoRig::rig(files), {}};
        if (description.rig)
            description.natural = PanoRig::pictureSizes(description.rig->sources);
        return description;
    }));
}

void PanoViewer::opened(quint64 generation, const std::optional<PanoRig> &rig, const QList<QSize> &natural)
{
    // Loads can overlap: if a second one began while the first was still reading, the first one's
    // answer finds a newer number here and is dropped.
    if (generation != m_generation)
        return;
    if (!rig) {
        showStatus(unreadableText);
        return;
    }
    m_rig = rig;
    m_natural = natural;
    const QString title = rig->motionKind == PanoRig::MotionKind::level ? QStringLiteral("Level") : QStringLiteral("Stabilise");
    m_steady->setText(title);
    m_steady->setAccessibleName(title);
    m_steady->setVisible(rig->motion.has_value());
    // The title changes the switch's width, which moves the time and the slider.
    placeControls();
    startPlayer();
}

void PanoViewer::startPlayer()
{
    m_player = std::make_unique<PanoPlayer>();
    connect(m_player.get(), &PanoPlayer::opened, this, [this] {
        m_slider->setRange(0, std::max(milliseconds(m_player->duration()), 10));
        m_opened = true;
        m_playButton->setEnabled(true);
        m_slider->setEnabled(true);
        showStatus({});
        showTime();
    });
    connect(m_player.get(), &PanoPlayer::failed, this, [this] {
        // The player is answering its own event: it goes once that is over.
        m_player.release()->deleteLater();
        showStatus(tracksText);
    });
    connect(m_player.get(), &PanoPlayer::pictureReady, this, &PanoViewer::takePictures);
    connect(m_player.get(), &PanoPlayer::ended, this, [this] {
        showPlaying(false);
        showTime();
    });
    // Opened last, so that no signal can come before its receiver is connected.
    m_player->open(m_rig->sources, largestPicture, MediaFile::Pixels::yuvWhereDecoded);
}

// A source's serial tells whether its picture has changed since the last call, so an unchanged one
// isn't uploaded again. After stop() the remembered serials are 0, and a serial of 0 is passed
// over.
void PanoViewer::takePictures()
{
    if (!m_player)
        return;
    for (int slot = 0; slot < PanoPlayer::sourceCount; ++slot) {
        const PanoPlayer::Shown shown = m_player->shown(slot);
        if (shown.serial == m_shownSerial[slot])
            continue;
        m_shownSerial[slot] = shown.serial;
        if (!shown.planes.isNull())
            m_canvas->setPicture(slot, shown.planes);
        else
            m_canvas->setPicture(slot, shown.image);
        // Source 0 is the clock: parameters() picks the camera for the time of its picture rather
        // than for the player's running position.
        if (slot == 0)
            m_frameTime = shown.seconds;
    }
    showTime();
}

void PanoViewer::showTime()
{
    // While the user holds the slider, setting it would pull it from under the pointer.
    if (!m_player || m_sliding)
        return;
    const double duration = m_player->duration();
    if (duration <= 0)
        return;
    const double now = m_player->position();
    m_slider->setValue(milliseconds(now));
    m_timeLabel->setText(Video::durationText(now) + QStringLiteral(" / ") + Video::durationText(duration));
}

void PanoViewer::stop()
{
    // A description or a player start still under way belongs to the load that is over.
    ++m_generation;
    m_player.reset();
    m_opened = false;
    // Nothing to play until the next recording has opened.
    m_playButton->setEnabled(false);
    m_slider->setEnabled(false);
    m_shownSerial[0] = m_shownSerial[1] = 0;
    m_frameTime.reset();
    m_files.clear();
    m_canvas->clearPictures();
    showPlaying(false);
}

void PanoViewer::play()
{
    if (!m_opened)
        return;
    const double duration = m_player->duration();
    // With a duration of 10 s, a position of 9.96 s is past 9.95 and playback starts again from 0;
    // a duration of 0 leaves the position alone.
    if (duration > 0 && m_player->position() >= duration - endSlack)
        m_player->seek(0);
    m_player->play();
    showPlaying(true);
}

void PanoViewer::pause()
{
    if (!m_player)
        return;
    m_player->pause();
    showPlaying(false);
    showTime();
}

// Before the player has opened, rate() is empty and play() returns at once, so an early press does
// nothing.
void PanoViewer::playPressed()
{
    const std::optional<double> now = rate();
    if (now && *now != 0)
        pause();
    else
        play();
}

std::optional<double> PanoViewer::rate() const
{
    if (!m_opened)
        return std::nullopt;
    return m_player->isPlaying() ? 1.0 : 0.0;
}

void PanoViewer::slid()
{
    if (!m_player)
        return;
    // During actionTriggered the slider's value() is still the old one, while sliderPosition()
    // already has the new one.
    m_player->seek(m_slider->sliderPosition() / 1000.0);
    if (!m_sliding)
        showTime();
}

bool PanoViewer::steadyOn() const
{
    return m_rig && m_rig->motion && m_steady->isChecked();
}

void PanoViewer::lookChanged()
{
    m_canvas->widget()->update();
}

PanoParameters::Block PanoViewer::parameters(QSize drawable, const QList<QSize> &pictures) const
{
    if (!m_rig)
        return {};
    // The lenses' measures follow the pictures as uploaded, which may be smaller than
    // recorded.
    PanoRig drawn;
    drawn.layout = m_rig->layout;
    // A source with no uploaded picture keeps its recorded size. One recorded at 7680 by 3840 and
    // uploaded at half that is measured as 3840 by 1920.
    QList<QSize> inHand = m_natural;
    for (qsizetype i = 0; i < inHand.size() && i < pictures.size(); ++i) {
        if (!pictures[i].isEmpty())
            inHand[i] = pictures[i];
    }
    drawn.scaleTo(inHand, m_natural);
    // The time of the picture on screen keeps the steadying in step with it. Before the first
    // picture the player's position serves, and 0 when there is no player.
    const double time = m_frameTime.value_or(m_player ? m_player->position() : 0.0);
    const glm::mat3 camera = m_look.camera(*m_rig, steadyOn(), time);
    const float aspect = float(drawable.width()) / float(std::max(drawable.height(), 1));
    return PanoParameters::make(drawn.layout, camera, m_look.fov, aspect);
}
