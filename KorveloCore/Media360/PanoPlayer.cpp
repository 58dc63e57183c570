#include "KorveloCore/Media360/PanoPlayer.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/SoundQueue.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(panoLog, "korvelo.pano360")

using Clock = std::chrono::steady_clock;

// Pictures decoded ahead of the clock for one source: enough to ride over a file whose
// tracks are stored far apart, few enough to keep memory small.
constexpr qsizetype mostAhead = 90;
// The longest the worker sleeps while playing, so a late picture is never long missed.
constexpr auto longestNap = std::chrono::milliseconds(40);
// Sound decoded ahead of the clock: more than a sound output holds, so it never runs dry.
constexpr double soundAhead = 0.5;
// While sound plays the worker comes back this often, to keep the output fed and the clock
// on the output's position.
constexpr auto soundNap = std::chrono::milliseconds(10);

struct Lane
{
    MediaFile *file = nullptr;
    qsizetype track = 0;
    QList<MediaFile::Picture> queue; // decoded, not yet shown, in time order
    bool ended = false;
};

} // namespace

struct PanoPlayer::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    PanoPlayer *owner = nullptr; // cleared when the player goes; posts happen under the mutex
    bool quit = false;
    bool open = false;
    bool playing = false;
    double duration = 0;
    double anchorPosition = 0; // the clock's reading at anchorTime
    Clock::time_point anchorTime;
    std::optional<double> seekTo;
    Shown shown[sourceCount];
    bool picturePosted = false;

    double positionLocked() const
    {
        double position = anchorPosition;
        if (playing)
            position += std::chrono::duration<double>(Clock::now() - anchorTime).count();
        return duration > 0 ? std::min(position, duration) : position;
    }

    // Runs `call` on the main thread while the player lives. Called with the mutex held.
    template <typename Call> void post(Call call)
    {
        if (owner)
            QMetaObject::invokeMethod(owner, call, Qt::QueuedConnection);
    }
};

class PanoPlayer::Worker
{
public:
    Worker(std::shared_ptr<Shared> shared, QList<PanoRig::Source> sources, QSize largest, MediaFile::Pixels pixels, SoundOpener openSound)
        : m_shared(std::move(shared))
        , m_sources(std::move(sources))
        , m_largest(largest)
        , m_pixels(pixels)
        , m_openSound(std::move(openSound))
    {
    }

    void run()
    {
        const std::optional<double> duration = openFiles();
        if (duration)
            openSound();
        std::unique_lock lock(m_shared->mutex);
        if (!duration) {
            m_shared->post([owner = m_shared->owner] { emit owner->failed(); });
            return;
        }
        m_shared->open = true;
        m_shared->duration = *duration;
        m_shared->seekTo = 0;
        m_shared->post([owner = m_shared->owner] { emit owner->opened(); });
        while (true) {
            followPlaying(lock);
            m_shared->wake.wait(lock, [&] { return m_shared->quit || m_shared->seekTo || m_shared->playing; });
            if (m_shared->quit)
                return;
            const std::optional<double> seekTo = std::exchange(m_shared->seekTo, std::nullopt);
            const double time = seekTo.value_or(m_shared->positionLocked());
            lock.unlock();
            if (seekTo)
                rewind(time);
            readTo(time);
            feedSound();
            const std::optional<double> heard = soundHeard();
            lock.lock();
            if (m_shared->quit)
                return;
            if (heard && m_shared->playing && !m_shared->seekTo) {
                // The clock runs on the sound heard; the wall clock only fills in between.
                m_shared->anchorPosition = *heard;
                m_shared->anchorTime = Clock::now();
            }
            publish(time);
            if (!m_shared->playing || m_shared->seekTo)
                continue;
            if (reachedEnd(time)) {
                m_shared->playing = false;
                m_shared->anchorPosition = m_shared->duration > 0 ? m_shared->duration : time;
                m_shared->post([owner = m_shared->owner] { emit owner->ended(); });
                continue;
            }
            m_shared->wake.wait_for(lock, napUntilNext(time), [&] { return m_shared->quit || m_shared->seekTo || !m_shared->playing; });
        }
    }

private:
    // The length of the recording, or none when a source can't be read.
    std::optional<double> openFiles()
    {
        if (m_sources.size() > sourceCount) {
            qCInfo(panoLog) << "a rig of" << m_sources.size() << "sources: its first two are played";
            m_sources.resize(sourceCount);
        }
        for (const PanoRig::Source &source : m_sources) {
            std::unique_ptr<MediaFile> &file = m_files[source.path];
            if (!file)
                file = MediaFile::open(source.path);
            const qsizetype track = source.track.value_or(0);
            if (!file || track < 0 || track >= file->videoTracks().size())
                return std::nullopt;
            m_lanes.append({file.get(), track, {}, false});
        }
        if (m_lanes.isEmpty())
            return std::nullopt;
        const MediaFile &first = *m_lanes.first().file;
        return first.duration() > 0 ? first.duration() : first.videoTracks().at(m_lanes.first().track).duration;
    }

    // Opens the sound output for the first source's file when it has sound; the output
    // starts paused, as the pictures do.
    void openSound()
    {
        MediaFile *file = m_lanes.first().file;
        const std::optional<MediaFile::SoundFormat> format = file->soundFormat();
        if (!format || !m_openSound)
            return;
        m_sound = m_openSound(*format);
        if (!m_sound)
            return;
        m_sound->pause();
        m_soundPaused = true;
        m_soundQueue.emplace(*format);
        file->readSound();
    }

    // Pauses or resumes the sound output as the player asks; the mutex is let go meanwhile.
    void followPlaying(std::unique_lock<std::mutex> &lock)
    {
        const bool pause = !m_shared->playing;
        if (!m_sound || m_soundPaused == pause)
            return;
        lock.unlock();
        if (pause)
            m_sound->pause();
        else
            m_sound->resume();
        m_soundPaused = pause;
        lock.lock();
    }

    void feedSound()
    {
        if (m_sound)
            m_soundQueue->written(m_sound->write(m_soundQueue->waiting()));
    }

    // The time heard while the output still has sound to play; none without sound, or once
    // the output has played all it was given, so that a recording's silent end or an
    // output that broke hands the clock back to the wall clock.
    std::optional<double> soundHeard()
    {
        if (!m_sound)
            return std::nullopt;
        if (m_sound->failed()) {
            qCInfo(panoLog) << "the sound output stopped; the 360-degree video plays on without sound";
            m_sound.reset();
            m_soundQueue.reset();
            return std::nullopt;
        }
        const double played = m_sound->played();
        return m_soundQueue->outputHolds(played) ? std::optional(m_soundQueue->timeAt(played)) : std::nullopt;
    }

    void rewind(double time)
    {
        if (m_sound) {
            m_sound->restart();
            m_soundQueue->restartAt(time);
        }
        for (auto &[path, file] : m_files)
            file->rewind(time);
        for (Lane &lane : m_lanes) {
            lane.queue.clear();
            lane.ended = false;
        }
    }

    // Reads each file until every lane holds a picture later than `time`, or has ended.
    void readTo(double time)
    {
        for (auto &[path, file] : m_files) {
            QList<qsizetype> tracks;
            QList<Lane *> lanes;
            for (Lane &lane : m_lanes) {
                if (lane.file == file.get()) {
                    tracks.append(lane.track);
                    lanes.append(&lane);
                }
            }
            const auto wanting = [&](const Lane *lane) { return !lane->ended && (lane->queue.isEmpty() || lane->queue.last().seconds <= time); };
            const auto hoarding = [](const Lane *lane) { return lane->queue.size() > mostAhead; };
            const bool hasSound = m_soundQueue && file.get() == m_lanes.first().file;
            const auto wantingSound = [&] {
                return hasSound && !lanes.first()->ended && m_soundQueue->keptUntil() < time + soundAhead;
            };
            while ((std::any_of(lanes.cbegin(), lanes.cend(), wanting) || wantingSound()) && std::none_of(lanes.cbegin(), lanes.cend(), hoarding)) {
                std::optional<MediaFile::Picture> picture = file->nextPicture(tracks, m_largest, m_pixels);
                if (hasSound)
                    m_soundQueue->add(file->takeSound());
                if (!picture) {
                    for (Lane *lane : lanes)
                        lane->ended = true;
                    break;
                }
                for (Lane *lane : lanes) {
                    if (lane->track == picture->track)
                        lane->queue.append(*picture);
                }
            }
        }
    }

    // Hands over each lane's picture shown at `time`: its last one at or before it, or its
    // first one while it has shown nothing yet. Called with the mutex held.
    void publish(double time)
    {
        bool any = false;
        for (qsizetype i = 0; i < m_lanes.size(); ++i) {
            QList<MediaFile::Picture> &queue = m_lanes[i].queue;
            Shown &shown = m_shared->shown[i];
            qsizetype due = -1;
            while (due + 1 < queue.size() && queue[due + 1].seconds <= time)
                ++due;
            if (due < 0 && shown.serial == 0 && !queue.isEmpty())
                due = 0;
            if (due < 0)
                continue;
            shown = {queue[due].image, queue[due].planes, queue[due].seconds, shown.serial + 1};
            queue.remove(0, due + 1);
            any = true;
        }
        if (any && !m_shared->picturePosted) {
            m_shared->picturePosted = true;
            m_shared->post([shared = m_shared.get(), owner = m_shared->owner] {
                {
                    std::lock_guard guard(shared->mutex);
                    shared->picturePosted = false;
                }
                emit owner->pictureReady();
            });
        }
    }

    bool reachedEnd(double time) const
    {
        if (m_shared->duration > 0 && time >= m_shared->duration)
            return true;
        return std::all_of(m_lanes.cbegin(), m_lanes.cend(), [](const Lane &lane) { return lane.ended && lane.queue.isEmpty(); });
    }

    Clock::duration napUntilNext(double time) const
    {
        double next = time + std::chrono::duration<double>(longestNap).count();
        for (const Lane &lane : m_lanes) {
            if (!lane.queue.isEmpty())
                next = std::min(next, lane.queue.first().seconds);
        }
        if (m_shared->duration > 0)
            next = std::min(next, m_shared->duration);
        if (m_sound)
            next = std::min(next, time + std::chrono::duration<double>(soundNap).count());
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(next - time, 0.001)));
    }

    std::shared_ptr<Shared> m_shared;
    QList<PanoRig::Source> m_sources;
    QSize m_largest;
    MediaFile::Pixels m_pixels;
    SoundOpener m_openSound;
    std::map<QString, std::unique_ptr<MediaFile>> m_files;
    QList<Lane> m_lanes;
    std::unique_ptr<SoundOutput> m_sound; // the sound of the first source's file, when heard
    std::optional<SoundQueue> m_soundQueue;
    bool m_soundPaused = false;
};

PanoPlayer::PanoPlayer(QObject *parent, SoundOpener openSound)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_openSound(std::move(openSound))
{
    m_shared->owner = this;
}

PanoPlayer::~PanoPlayer()
{
    {
        std::lock_guard guard(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
}

void PanoPlayer::open(const QList<PanoRig::Source> &sources, QSize largest, MediaFile::Pixels pixels)
{
    // The worker owns its files and holds the shared state alone once the player is gone,
    // so a slow file never holds up the main thread.
    std::thread([worker = std::make_shared<Worker>(m_shared, sources, largest, pixels, m_openSound)] { worker->run(); }).detach();
}

void PanoPlayer::play()
{
    {
        std::lock_guard guard(m_shared->mutex);
        if (!m_shared->open || m_shared->playing)
            return;
        m_shared->anchorTime = Clock::now();
        m_shared->playing = true;
    }
    m_shared->wake.notify_all();
}

void PanoPlayer::pause()
{
    {
        std::lock_guard guard(m_shared->mutex);
        if (!m_shared->playing)
            return;
        m_shared->anchorPosition = m_shared->positionLocked();
        m_shared->playing = false;
    }
    // The worker pauses the sound.
    m_shared->wake.notify_all();
}

void PanoPlayer::seek(double seconds)
{
    {
        std::lock_guard guard(m_shared->mutex);
        if (!m_shared->open)
            return;
        const double end = m_shared->duration > 0 ? m_shared->duration : seconds;
        m_shared->anchorPosition = std::clamp(seconds, 0.0, std::max(end, 0.0));
        m_shared->anchorTime = Clock::now();
        m_shared->seekTo = m_shared->anchorPosition;
    }
    m_shared->wake.notify_all();
}

bool PanoPlayer::isOpen() const
{
    std::lock_guard guard(m_shared->mutex);
    return m_shared->open;
}

bool PanoPlayer::isPlaying() const
{
    std::lock_guard guard(m_shared->mutex);
    return m_shared->playing;
}

double PanoPlayer::position() const
{
    std::lock_guard guard(m_shared->mutex);
    return m_shared->positionLocked();
}

double PanoPlayer::duration() const
{
    std::lock_guard guard(m_shared->mutex);
    return m_shared->duration;
}

PanoPlayer::Shown PanoPlayer::shown(int source) const
{
    std::lock_guard guard(m_shared->mutex);
    return source >= 0 && source < sourceCount ? m_shared->shown[source] : Shown{};
}
