/*
 * Prepares a folder's files on a queue: each gets a fingerprint cache entry and, with a face store
 * set and the detector available, a record of faces and words. add queues prepare, which counts
 * the file and passes on full batches of records. finish queues end behind that work to save and
 * store the rest. The registry holds a shared pointer, so a running preparer stays alive and can
 * be found until end removes it or another start replaces it.
 */
#include "KorveloCore/Analysis/StackPreparer.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/TextReader.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Previews/Preview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>

namespace {

struct Registry
{
    std::mutex lock;
    QHash<QString, std::shared_ptr<StackPreparer>> active; // by cache file
};

Registry &registry()
{
    static Registry shared;
    return shared;
}

bool isRecording(const QString &file)
{
    const QString extension = QFileInfo(file).suffix().toLower();
    return Video::extensions().contains(extension) || PanoRig::extensions().contains(extension);
}

} // namespace

StackPreparer::StackPreparer(const QString &folder, int threads)
    : m_folder(folder)
    , m_cache(FingerprintCache::folderCache(folder))
    , m_queue(std::make_unique<OperationQueue>(QStringLiteral("Stack preparer"), threads, 10))
{
}

StackPreparer::~StackPreparer() = default;

std::shared_ptr<StackPreparer> StackPreparer::start(const QString &folder, int threads)
{
    // The constructor is private, so make_shared could not call it. Shared ownership is required,
    // because add and finish use shared_from_this.
    std::shared_ptr<StackPreparer> preparer(new StackPreparer(folder, threads));
    const std::scoped_lock lock(registry().lock);
    registry().active.insert(preparer->m_cache->url(), preparer);
    return preparer;
}

std::shared_ptr<StackPreparer> StackPreparer::running(const QString &folder)
{
    const QString url = FingerprintCache::folderCacheURL(folder);
    const std::scoped_lock lock(registry().lock);
    return registry().active.value(url);
}

void StackPreparer::setFaces(std::shared_ptr<const FaceStore> faces)
{
    // Workers read this pointer without the lock, which is why it has to be set before any file is
    // queued.
    m_faces = std::move(faces);
}

void StackPreparer::add(const QString &file)
{
    {
        // Counted before the file is queued, so progress() never shows more done than added.
        const std::scoped_lock lock(m_lock);
        ++m_added;
    }
    // The task holds a shared pointer, which keeps the preparer alive until the file is done.
    m_queue->add([self = shared_from_this(), file] { self->prepare(file); });
}

std::pair<int, int> StackPreparer::progress() const
{
    const std::scoped_lock lock(m_lock);
    return {m_done, m_added};
}

void StackPreparer::speedUp(int threads)
{
    m_queue->setWidth(threads);
}

void StackPreparer::prepare(const QString &file)
{
    const bool withFaces = m_faces && FaceDetector::available();
    std::optional<PhotoFaces> record;
    // Fills record when it is called with a picture. If that never happens, the file is still
    // counted but adds nothing to the batch.
    const auto analyseHere = [&](const QImage &picture) { record = analyse(file, picture); };
    if (!m_cache->entry(file)) {
        m_cache->set(FingerprintCache::computeStack(file, withFaces ? analyseHere : std::function<void(const QImage &)>()),
                     file);
    } else if (withFaces && !isRecording(file)) {
        // The print already exists, so the picture is loaded for faces and words alone. Recordings
        // are left out of this step.
        if (const QImage picture = Preview::load(file, FingerprintCache::previewPixels.load()); !picture.isNull())
            analyseHere(picture);
    }

    QList<PhotoFaces> full;
    int done = 0;
    {
        // The lock covers just the count and the batch; storing and saving come after it, so other
        // workers are not held up by them.
        const std::scoped_lock lock(m_lock);
        done = ++m_done;
        if (record)
            m_faceBatch << std::move(*record);
        // Swapping under the same lock gives each record to exactly one worker: the one adding the
        // hundredth takes all 100 and leaves an empty batch.
        if (m_faceBatch.size() >= faceBatchSize)
            full.swap(m_faceBatch);
    }
    if (withFaces && !full.isEmpty())
        storeFaces(full);
    // Uses the count this worker reached, not the current one, so a single worker saves at 200,
    // another step at 400, and so on.
    if (done % cacheSaveEvery == 0)
        m_cache->save();
}

// Needs m_faces to be set, as the path is made relative through it; prepare calls it only then.
PhotoFaces StackPreparer::analyse(const QString &file, const QImage &picture) const
{
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    // A file that is gone gets size 0 and date 0. Milliseconds become fractional seconds, 1500
    // giving 1.5.
    PhotoFaces record{m_faces->relative(file),
                      info.exists() ? info.size() : 0,
                      modified.isValid() ? double(modified.toMSecsSinceEpoch()) / 1000.0 : 0.0,
                      picture.width(),
                      picture.height(),
                      {},
                      TextReader::read(picture)};
    // With their embeddings: the people scan passes over photos whose record is current.
    const QList<FaceDetector::Face> faces = FaceDetector::find(picture, faceScore);
    const QList<std::optional<QList<float>>> identities = FaceID::embeddings(picture, faces);
    for (qsizetype index = 0; index < faces.size(); ++index)
        record.faces << StoredFace(faces[index], identities.value(index));
    return record;
}

void StackPreparer::storeFaces(const QList<PhotoFaces> &records) const
{
    try {
        m_faces->append(records);
    } catch (const FaceStore::Failure &) {
        // The ingest goes on: the store has logged it, and the people scan that follows
        // reads these photos again, as they have no record, and says so if it fails too.
    }
}

void StackPreparer::finish(std::function<void()> then)
{
    m_queue->addBarrier([self = shared_from_this(), then = std::move(then)] { self->end(then); });
}

void StackPreparer::end(const std::function<void()> &then)
{
    m_cache->save();
    QList<PhotoFaces> rest;
    {
        const std::scoped_lock lock(m_lock);
        // Takes the last batch, which was too small for prepare to pass on.
        rest.swap(m_faceBatch);
    }
    if (m_faces)
        storeFaces(rest);
    {
        const std::scoped_lock lock(registry().lock);
        const auto registered = registry().active.constFind(m_cache->url());
        // A later start for the same folder may have replaced this entry, and the newer preparer
        // must stay registered. Removing the entry drops the registry's pointer, but the one held
        // by the queued task keeps this object alive to the end of the method.
        if (registered != registry().active.cend() && registered->get() == this)
            registry().active.remove(m_cache->url());
    }
    // Posted to the application object's event loop, so this worker does not wait for the
    // callback.
    QMetaObject::invokeMethod(QCoreApplication::instance(), then, Qt::QueuedConnection);
}
