/*
 * Loads thumbnails on worker threads and keeps them in memory for the main thread. requestThumb
 * queues a load, the worker reads the disk cache or the file and posts the result, and
 * thumbArrived stores it, trims the least recently used and calls the owner. Workers get copies of
 * the settings and only a weak hold on the pipeline, so a late result is dropped once it is gone.
 * A file with sidecar edits shows its plain picture until convertSidecar has made the edited copy;
 * it is then forgotten and announced, so that the owner asks again.
 */
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/Common/Appearance/ScreenColor.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Process/VectorUnit.h"
#include "Platform/Threads/ThreadNiceness.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace {

constexpr qint64 gib = qint64(1) << 30;
// The thumbnail workers' niceness, as the card's fact readers have.
constexpr int thumbNiceness = 5;

} // namespace

struct ImagePipeline::ThumbResult
{
    QString file;
    bool edited = false;
    QImage image;
    QSize fit;     // the box `fitted` was made for
    QImage fitted; // null when the thumbnail is no larger than the box
};

ImagePipeline::Machine ImagePipeline::Machine::current()
{
    Machine machine;
    machine.processors = std::max(1, QThread::idealThreadCount());
    // Both factors are widened before the product, which would overflow a 32-bit long from 2 GiB
    // up.
    machine.memoryBytes = qint64(sysconf(_SC_PHYS_PAGES)) * qint64(sysconf(_SC_PAGESIZE));
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (screen != nullptr) {
        // Device pixels: a 1920 x 1080 screen at ratio 2 gives 3840. Without any screen the value
        // stays 0.
        const QSize size = screen->size() * screen->devicePixelRatio();
        machine.loupePixels = std::max(size.width(), size.height());
    }
    // Qt tells no screen's colour space: pictures are drawn in sRGB.
    machine.screenSpace = QColorSpace(QColorSpace::SRgb);
    return machine;
}

int ImagePipeline::loupeQueueWidth(int processors)
{
    // 8 processors give 4, the same as below the switch, and 13 give 6.
    return processors < 8 ? 4 : processors / 2;
}

int ImagePipeline::thumbQueueWidth(int processors)
{
    // 6 processors give 2, the same as below the switch; 8 still give 2, and 12 give 4.
    return processors < 6 ? 2 : processors / 3;
}

int ImagePipeline::thumbLimitFor(qint64 memoryBytes)
{
    if (memoryBytes < 20 * gib)
        return 500;
    // Whole GiB only: a machine that reports 31.3 GiB gets 25 * 31 = 775. 20 GiB gives the same
    // 500 as the smaller machines, and the cap takes over at 60 GiB.
    return int(std::min<qint64>(25 * (memoryBytes / gib), 1500));
}

ImagePipeline::ImagePipeline(const Machine &machine, PictureSources sources)
    : m_sources(std::make_shared<const PictureSources>(std::move(sources))),
      m_self(std::make_shared<ImagePipeline *>(this)),
      m_loupePixels(machine.loupePixels),
      m_loupeWidth(loupeQueueWidth(machine.processors)),
      m_thumbLimit(thumbLimitFor(machine.memoryBytes)),
      m_thumbSpace(machine.screenSpace.isValid() ? machine.screenSpace : QColorSpace(QColorSpace::SRgb)),
      m_showEdits(Defaults::standard().boolValue(QStringLiteral("showLightroomEdits")).value_or(true))
{
    // Each pool gets its width here, since a QThreadPool left alone allows as many threads as the
    // machine has processors.
    m_loupeQueue.setMaxThreadCount(m_loupeWidth);
    m_fullQueue.setMaxThreadCount(2);
    m_thumbQueue.setMaxThreadCount(thumbQueueWidth(machine.processors));
    m_sidecarQueue.setMaxThreadCount(2);
    m_renderQueue.setMaxThreadCount(1);
    m_regionQueue.setMaxThreadCount(1);
    m_releaseQueue.setMaxThreadCount(1);
}

ImagePipeline::~ImagePipeline()
{
    // The weak holds expire first, so tasks that start or report from here on find no pipeline.
    // Every queue is then emptied before any is waited for, or the later pools would go on
    // starting tasks while the first one finishes. m_releaseQueue isn't listed: its tasks touch
    // only pictures they own, and the pool's own destructor waits for them.
    m_self.reset();
    const std::initializer_list<QThreadPool *> queues{&m_loupeQueue,   &m_fullQueue,   &m_thumbQueue,
                                                      &m_sidecarQueue, &m_renderQueue, &m_regionQueue};
    for (QThreadPool *queue : queues)
        queue->clear();
    for (QThreadPool *queue : queues)
        queue->waitForDone();
}

bool ImagePipeline::isIdle() const
{
    const std::initializer_list<const QThreadPool *> queues{&m_loupeQueue,   &m_fullQueue,   &m_thumbQueue,
                                                            &m_sidecarQueue, &m_renderQueue, &m_regionQueue};
    // A pool counts a thread as active from the start of a task until it goes back to
    // waiting, and holds tasks back only while all its threads are active.
    return std::all_of(queues.begin(), queues.end(), [](const QThreadPool *queue) { return queue->activeThreadCount() == 0; });
}

QString ImagePipeline::editedSource(const QString &file, bool edits, const PictureSources &sources,
                                    const std::weak_ptr<ImagePipeline *> &pipeline)
{
    // This runs on workers, so it leaves the pipeline's state alone and asks the main thread to
    // start a conversion. The load doesn't wait for it and goes on with the plain file.
    if (!edits || !sources.sidecarEdits(file))
        return file;
    if (const std::optional<QString> converted = sources.sidecarCached(file))
        return *converted;
    MainThread::post([pipeline, file] {
        if (const auto self = pipeline.lock())
            (*self)->convertSidecar(file);
    });
    return file;
}

void ImagePipeline::convertSidecar(const QString &file)
{
    // Several loads of one file may ask before its conversion ends; the set, used on the main
    // thread alone, lets one run at a time.
    if (m_sidecarConverting.contains(file))
        return;
    m_sidecarConverting.insert(file);
    const std::weak_ptr<ImagePipeline *> pipeline = m_self;
    m_sidecarQueue.start([pipeline, sources = m_sources, file] {
        if (pipeline.expired())
            return;
        const bool converted = sources->sidecarConvert(file).has_value();
        MainThread::post([pipeline, file, converted] {
            const auto self = pipeline.lock();
            if (!self)
                return;
            (*self)->m_sidecarConverting.remove(file);
            // After a failure the held pictures stay, and a later load can ask again because the
            // file has left the set. After a success forget() has to come before the callback:
            // requestThumb does nothing while the old thumbnail is held.
            if (!converted)
                return;
            (*self)->forget(file);
            if ((*self)->m_onSidecarEdited)
                (*self)->m_onSidecarEdited(file);
        });
    });
}

QImage ImagePipeline::thumbImage(const QString &file)
{
    const auto found = m_thumbs.constFind(file);
    if (found == m_thumbs.constEnd())
        return QImage();
    // A counter rather than a clock, so no two uses tie.
    m_thumbUsed[file] = ++m_thumbTick;
    return *found;
}

void ImagePipeline::requestThumb(const QString &file)
{
    // m_thumbMissing isn't consulted, so a file that gave no picture is loaded again at its next
    // request.
    if (m_thumbs.contains(file) || m_thumbPending.contains(file))
        return;
    queueThumb(file);
}

void ImagePipeline::queueThumb(const QString &file)
{
    // The maps are read here, on the main thread, because their setters may replace them while the
    // worker runs.
    const std::optional<int> display = lookUp(m_orientations, file);
    const std::optional<QDateTime> date = lookUp(m_fileDates, file);
    const std::optional<QString> pair = lookUp(m_pairJPEG, file);
    const std::weak_ptr<ImagePipeline *> pipeline = m_self;
    auto work = [pipeline, sources = m_sources, file, display, date, pair, edits = m_showEdits,
                 space = m_thumbSpace, fit = m_thumbFit](const std::shared_ptr<PictureJob> &) {
        if (pipeline.expired())
            return;
        // A clip's poster keeps a worker busy for half a second and the sheet makes several
        // at once: on a busy machine the scroll's frames come first.
        ThreadNiceness::lowerTo(thumbNiceness);
        // A paired JPEG wins outright: sidecar edits aren't looked up, and the result isn't marked
        // as edited.
        const QString source = pair ? *pair : editedSource(file, edits, *sources, pipeline);
        ThumbPictures pictures = loadThumb(*sources, source, date, display, space, fit);
        ThumbResult result{file, !pair && source != file, std::move(pictures.image), fit, std::move(pictures.fitted)};
        MainThread::post([pipeline, result] {
            if (const auto self = pipeline.lock())
                (*self)->thumbArrived(result);
        });
    };
    // Entered before the start, so that the leave() handed to the job can't run ahead of it. The
    // worker may also finish before the insert, but its result waits for the main thread, so
    // thumbArrived finds the entry in place.
    PictureTraffic::enter();
    m_thumbPending.insert(file, PictureJob::start(m_thumbQueue, PictureJob::Normal, std::move(work),
                                                  [] { PictureTraffic::leave(); }));
}

ImagePipeline::ThumbPictures ImagePipeline::loadThumb(const PictureSources &sources, const QString &source,
                                                      const std::optional<QDateTime> &date, std::optional<int> display,
                                                      const QColorSpace &space, QSize box)
{
    QImage image = sources.cachedThumb(source, date, thumbPixels, display);
    if (image.isNull()) {
        image = sources.preview(source, thumbPixels, display, true);
        // Only a real picture is stored, so a failed read is tried again by the next load. It is
        // stored before the colour conversion, which keeps the disk copy independent of the
        // screen.
        if (!image.isNull())
            sources.storeThumb(image, source, date, thumbPixels, display);
    }
    if (image.isNull())
        return {};
    return thumbPictures(std::move(image), space, box);
}

ImagePipeline::ThumbPictures ImagePipeline::thumbPictures(QImage picture, const QColorSpace &space, QSize box)
{
    // Handed on, not copied, so that a picture no one else holds changes layout in place.
    const bool opaque = !picture.hasAlphaChannel();
    // `opaque` had to be read first, as the move gives the picture away.
    QImage ready = ScreenColor::ready(std::move(picture), space);
    const QImage image = opaque ? ImagePixmaps::preparedOpaque(std::move(ready)) : ImagePixmaps::prepared(std::move(ready));
    return {image, ImagePixmaps::prepared(fitted(image, box))};
}

void ImagePipeline::thumbArrived(const ThumbResult &result)
{
    m_thumbPending.remove(result.file);
    if (result.edited)
        m_sidecarThumbs.insert(result.file);
    if (result.image.isNull()) {
        m_thumbMissing.insert(result.file);
        if (m_onThumbMissing)
            m_onThumbMissing(result.file);
        return;
    }
    m_thumbMissing.remove(result.file);
    m_thumbs.insert(result.file, result.image);
    // The box may have changed while the load ran: a copy made for 200 x 200 is dropped if the
    // grid now wants 300 x 300, though the thumbnail itself is kept. The removal also clears a
    // copy made from an earlier picture.
    if (result.fit == m_thumbFit && !result.fitted.isNull())
        m_thumbFitted.insert(result.file, result.fitted);
    else
        m_thumbFitted.remove(result.file);
    // Recorded before the trim: without a use the new thumbnail would count as 0, the oldest, and
    // could be swept at once.
    m_thumbUsed[result.file] = ++m_thumbTick;
    trimThumbs();
    if (m_onThumbReady)
        m_onThumbReady(result.file);
}

// The slack of 200 keeps the sweep off the path of every store. The sweep runs on the main
// thread amid a scroll's arrivals, so each thumbnail's last use is looked up once, not at
// every comparison of a sort, and only the least recently used are set apart, unordered.
void ImagePipeline::trimThumbs()
{
    // With a limit of 500 nothing happens up to 700; the 701st thumbnail makes `excess` 201, and
    // the sweep goes back down to 500.
    if (m_thumbs.size() <= m_thumbLimit + 200)
        return;
    std::vector<std::pair<qint64, QString>> uses;
    uses.reserve(size_t(m_thumbs.size()));
    for (auto it = m_thumbs.cbegin(); it != m_thumbs.cend(); ++it)
        uses.emplace_back(m_thumbUsed.value(it.key(), 0), it.key());
    const auto excess = qsizetype(uses.size()) - m_thumbLimit;
    std::nth_element(uses.begin(), uses.begin() + excess, uses.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Freeing a sweep's pictures, hundreds of them, held the main thread for a millisecond
    // or more in the frame that swept; a worker frees them instead.
    QList<QImage> released;
    released.reserve(2 * excess);
    for (auto it = uses.cbegin(); it != uses.cbegin() + excess; ++it) {
        released.append(m_thumbs.take(it->second));
        released.append(m_thumbFitted.take(it->second));
        m_thumbUsed.remove(it->second);
    }
    m_releaseQueue.start([released = std::move(released)]() mutable { released.clear(); });
}

void ImagePipeline::setThumbFit(QSize pixels)
{
    if (pixels == m_thumbFit)
        return;
    // Held thumbnails stay but get no new copy here; fittedThumbImage gives null for them until
    // they are loaded again.
    m_thumbFit = pixels;
    m_thumbFitted.clear();
}

QImage ImagePipeline::fitted(const QImage &thumb, QSize box)
{
    // The grid draws a thumbnail that is no larger than its place as it is.
    const QSize target = thumb.size().scaled(box, Qt::KeepAspectRatio);
    // A 400 x 267 thumbnail in a 200 x 200 box gives 200 x 133; in a 600 x 600 box the target is
    // wider than the thumbnail, so there is no copy. An empty box ends here too. Comparing widths
    // is enough because the target keeps the proportions.
    if (target.isEmpty() || target.width() >= thumb.width())
        return {};
    VectorUnit::clearUpperHalves();
    return thumb.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ImagePipeline::cancelThumbs(const QSet<QString> &keep)
{
    for (auto it = m_thumbPending.begin(); it != m_thumbPending.end();) {
        if (keep.contains(it.key()) || it.value()->isExecuting()) {
            ++it;
            continue;
        }
        it.value()->cancel();
        // Once its entry is gone, a cancelled file can be queued again by requestThumb.
        it = m_thumbPending.erase(it);
    }
}

void ImagePipeline::cancelPending(QHash<QString, std::shared_ptr<PictureJob>> &pending, const QString &file)
{
    // take() gives a null pointer when nothing is pending for the file.
    if (const std::shared_ptr<PictureJob> job = pending.take(file))
        job->cancel();
}

// Clears memory only. forget() adds the disk thumbnails for a file whose content changed, while
// setOrientation() leaves them.
void ImagePipeline::dropPictures(const QString &file)
{
    m_thumbs.remove(file);
    m_thumbFitted.remove(file);
    m_thumbUsed.remove(file);
    m_thumbMissing.remove(file);
    m_loupe.remove(file);
    letGo(file);
    cancelPending(m_thumbPending, file);
    cancelPending(m_loupePending, file);
}

void ImagePipeline::forget(const QString &file)
{
    m_sources->forgetThumbs(file);
    dropPictures(file);
}

void ImagePipeline::setOrientation(const QString &file, std::optional<int> exif)
{
    // The next requestThumb picks up the new value when it queues its load.
    if (exif)
        m_orientations.insert(file, *exif);
    else
        m_orientations.remove(file);
    dropPictures(file);
}

void ImagePipeline::reset()
{
    // The tracked jobs first: cancelling them removes them from their pools one by one;
    // clear() then drops the untracked full previews still waiting.
    for (const std::shared_ptr<PictureJob> &job : std::as_const(m_thumbPending))
        job->cancel();
    for (const std::shared_ptr<PictureJob> &job : std::as_const(m_loupePending))
        job->cancel();
    // The sidecar queue is left to run, and m_sidecarConverting keeps its files, since each
    // conversion takes its own entry out when it reports.
    m_thumbQueue.clear();
    m_loupeQueue.clear();
    m_fullQueue.clear();
    m_regionQueue.clear();
    m_loupe.clear();
    m_loupePending.clear();
    m_thumbs.clear();
    m_thumbFitted.clear();
    m_thumbUsed.clear();
    m_thumbPending.clear();
    m_thumbMissing.clear();
    dropFull();
}
