/*
 * Sorts a library's photos into cameras and reads clock shots from them in worker jobs. The
 * constructor fills m_cameras and then calls search(), which queues a job for each look. A job
 * carries a camera's index and a photo's position, decides from the shared Search whether to read,
 * and posts its result to record(); the last one also posts finish(). Workers touch Search and not
 * the model's members, so m_cameras needs no lock, but its order has to stay fixed once the search
 * has begun.
 */
#include "Korvelo/CameraClock/ClockSyncModel.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"

#include <QHash>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

constexpr int searchThreads = 6;
constexpr int enoughShots = 3;

struct Group
{
    QString label;
    QList<std::pair<int, QDateTime>> items;
};

} // namespace

// What the workers share with the model: readings counted per camera under the lock, and
// the cancel flag.
struct ClockSyncModel::Search
{
    // Guards readings and done. The cancel flag is atomic instead, so the main thread can set it
    // without waiting for a worker.
    std::mutex lock;
    std::vector<int> readings; // by camera
    int done = 0;
    std::atomic<bool> cancelled = false;
};

// Worked out from the readings at each call, so the answer may change while the search still adds
// some.
std::optional<double> ClockSyncModel::Camera::offset() const
{
    return ClockSync::offset(readings, QTimeZone::systemTimeZone());
}

// Unknown parts drop out: with neither owner nor tail only the model is left, and without a model
// "Unknown camera" stands in its place.
QString ClockSyncModel::label(const QString &serial, const QString &model)
{
    const std::optional<QString> owner = CameraOwners::name(serial);
    const QString tail = CardScanner::tail(serial);
    return (owner ? *owner + QStringLiteral(" · ") : QString())
        + (model.isEmpty() ? QStringLiteral("Unknown camera") : model)
        + (tail.isEmpty() ? QString() : QStringLiteral(" (") + tail + u')');
}

// Photos without info or capture time are left out and don't count in m_total. Those with neither
// serial nor model share the empty key and form one camera. Both sorts are stable: photos of equal
// time keep library order, cameras of equal label the order they were first met in.
ClockSyncModel::ClockSyncModel(const Library &library, QObject *parent)
    : QObject(parent)
{
    QHash<QString, Group> groups;
    QStringList order;
    const QList<std::optional<PhotoInfo>> &infos = library.infos();
    for (int i = 0; i < library.photos().size(); ++i) {
        if (i >= infos.size() || !infos[i])
            continue;
        const std::optional<QDateTime> taken = infos[i]->preciseCapture();
        if (!taken)
            continue;
        const QString key = infos[i]->serial.isEmpty() ? infos[i]->model : infos[i]->serial;
        if (!groups.contains(key)) {
            groups.insert(key, {label(infos[i]->serial, infos[i]->model), {}});
            order.append(key);
        }
        groups[key].items.append({i, *taken});
    }
    for (const QString &key : order) {
        Group &group = groups[key];
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
        Camera camera{key, group.label, {}, {}, {}, 0};
        for (const auto &item : group.items)
            camera.photos.append(item.first);
        m_cameras.append(camera);
        m_total += int(camera.photos.size());
    }
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](const Camera &a, const Camera &b) { return a.label < b.label; });
    // Comes last because the jobs refer to cameras by their index in the sorted list.
    search(library);
}

ClockSyncModel::~ClockSyncModel()
{
    cancel();
}

void ClockSyncModel::cancel()
{
    if (m_search)
        m_search->cancelled = true;
}

void ClockSyncModel::search(const Library &library)
{
    m_search = std::make_shared<Search>();
    m_search->readings.resize(size_t(m_cameras.size()));
    // finish() is posted by the last job, so with no jobs the flag has to be cleared here.
    if (m_total == 0) {
        m_searching = false;
        return;
    }
    // The same order as the ingest's search: each camera's newest photos first, the cameras
    // taking turns.
    ClockSync::Photos photos;
    QHash<QString, std::pair<int, int>> placeOf; // path → camera, library position
    for (int c = 0; c < m_cameras.size(); ++c) {
        // As text "10" would sort before "2"; with zeros in front, 000000002 comes before
        // 000000010.
        const QString key = QString::number(c).rightJustified(9, u'0'); // keeps the cameras' order
        for (int position : m_cameras[c].photos) {
            const QString &path = library.photos()[position].url();
            photos[key].append({path, *library.infos()[position]->preciseCapture()});
            placeOf.insert(path, {c, position});
        }
    }
    m_queue = std::make_unique<OperationQueue>(QStringLiteral("Sync camera clocks"), searchThreads);
    // The last job is known by done reaching this number, so searchOrder() has to give one look
    // for each photo.
    const int total = m_total;
    for (const ClockSync::Look &look : ClockSync::searchOrder(photos, false)) {
        const auto [camera, position] = placeOf.value(look.photo.path);
        // The job holds its own share of Search and reaches the model only through a QPointer
        // checked on the main thread, so a result arriving after the model is gone is dropped.
        m_queue->add([self = QPointer<ClockSyncModel>(this), search = m_search, look, camera = camera, position = position, total] {
            int had = 0;
            {
                const std::scoped_lock held(search->lock);
                had = search->readings[size_t(camera)];
            }
            // A middle photo is read only while its camera has no reading, one from either end
            // until there are three. A skipped job still reports below, or done would never reach
            // total.
            const bool skip = search->cancelled || had >= enoughShots || (!look.end && had >= 1);
            std::optional<ClockSync::Reading> reading = skip ? std::nullopt : ClockSync::readClock(look.photo.path);
            // Posted under the lock, so the results reach the main thread in the order they
            // were counted and the last one's end after every other.
            const std::scoped_lock held(search->lock);
            // Checked again because the read ran without the lock: two workers may both have seen
            // 2 readings and both found a code. The first makes it 3 and the second's is dropped.
            if (reading && search->readings[size_t(camera)] < enoughShots)
                ++search->readings[size_t(camera)];
            else
                reading.reset();
            const QDateTime when = look.photo.camera;
            MainThread::post([self, camera, reading, when, position] {
                if (self)
                    self->record(camera, reading, when, position);
            });
            if (++search->done == total)
                MainThread::post([self] {
                    if (self)
                        self->finish();
                });
        });
    }
}

// readings and clockPhotos grow together, so the same index in both means the same shot.
void ClockSyncModel::record(int camera, std::optional<ClockSync::Reading> reading, const QDateTime &when, int photo)
{
    ++m_checked;
    Camera &recorded = m_cameras[camera];
    ++recorded.searched;
    if (reading) {
        recorded.readings.append({*reading, when});
        recorded.clockPhotos.append(photo);
    }
    emit changed();
}

void ClockSyncModel::finish()
{
    m_searching = false;
    emit changed();
}
