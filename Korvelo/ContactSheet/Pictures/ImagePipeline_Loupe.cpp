/*
 * Loads three kinds of picture: previews for a list of files, full-size pictures that a slower
 * render may replace later, and single parts of a picture. Each load copies the settings it needs
 * into work for a thread pool, together with a weak pointer to the pipeline, and posts its result
 * back to the main thread. There previews and renders are matched against the pending tables, so
 * that one whose file was let go or queued again meanwhile is dropped. The tables have no lock
 * here: they rely on these methods running on the main thread.
 */
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "Korvelo/Common/Appearance/ScreenColor.h"
#include "Platform/Threads/MainThread.h"

namespace {

int loupePriority(qsizetype position)
{
    // The place in the caller's list decides: 0 gets VeryHigh, 1 and 2 get High, and 3 onwards get
    // Normal.
    if (position == 0)
        return PictureJob::VeryHigh;
    return position <= 2 ? PictureJob::High : PictureJob::Normal;
}

} // namespace

struct ImagePipeline::LoupeResult
{
    QString file;
    // Compared by identity in loupeArrived() to tell this load from a later one for the same file.
    std::shared_ptr<PictureJob> job;
    // Also set when edits are hidden but the file carries develop edits, so that setShowEdits()
    // knows this picture depends on the setting.
    bool edited = false;
    QImage image;
};

struct ImagePipeline::FullResult
{
    QImage preview;
    bool fromEditCopy = false;
    // Stays false for an edit copy or a paired JPEG, whose preview is never followed by a render.
    bool renderNeeded = false;
};

// Held by a full-size load's work from its queueing until the work goes, after running or
// dropped unrun by a reset: either way the pipeline hears of the end on the main thread.
class ImagePipeline::FullLoadTicket
{
public:
    explicit FullLoadTicket(std::weak_ptr<ImagePipeline *> pipeline) : m_pipeline(std::move(pipeline)) {}
    ~FullLoadTicket()
    {
        // A pipeline being destroyed drops its queued loads: nothing to tell it then.
        if (m_pipeline.expired())
            return;
        // The last copy of the work may go on a pool thread, while the load count belongs to the
        // main thread, so the end is posted rather than counted here.
        MainThread::post([pipeline = m_pipeline] {
            if (const auto self = pipeline.lock())
                (*self)->fullLoadEnded();
        });
    }
    FullLoadTicket(const FullLoadTicket &) = delete;
    FullLoadTicket &operator=(const FullLoadTicket &) = delete;

private:
    std::weak_ptr<ImagePipeline *> m_pipeline;
};

// Makes `files`, most important first, the list of previews to hold: what is not listed is
// cancelled or dropped, what is held stays, what is pending is re-prioritised, and the rest is
// queued. An empty list clears both tables.
void ImagePipeline::keepLoupe(const QList<QString> &files)
{
    const QSet<QString> keep(files.cbegin(), files.cend());
    for (auto it = m_loupePending.begin(); it != m_loupePending.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // A waiting job leaves its pool here. One already running goes on, but with its entry
        // erased loupeArrived() turns its result away.
        it.value()->cancel();
        it = m_loupePending.erase(it);
    }
    m_loupe.removeIf([&keep](const auto &entry) { return !keep.contains(entry.key()); });

    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        if (m_loupe.contains(file))
            continue;
        const int priority = loupePriority(i);
        // The pending load keeps the edit setting and orientation it was queued with; only its
        // place in the queue changes.
        if (const auto pending = m_loupePending.constFind(file); pending != m_loupePending.constEnd()) {
            (*pending)->setPriority(priority);
            continue;
        }
        // The shared cell holds a pointer to the pipeline, not the pipeline itself, so locking it
        // does not keep the pipeline alive. That is why it is dereferenced only in calls posted to
        // the main thread.
        const std::weak_ptr<ImagePipeline *> pipeline = m_self;
        auto work = [pipeline, sources = m_sources, file, pair = lookUp(m_pairJPEG, file), edits = m_showEdits,
                     display = lookUp(m_orientations, file), space = m_thumbSpace,
                     pixels = m_loupePixels](const std::shared_ptr<PictureJob> &job) {
            if (pipeline.expired())
                return;
            // A paired JPEG takes precedence over edits: it is read as it is, and the result then
            // never counts as edited.
            const QString source = pair ? *pair : editedSource(file, edits, *sources, pipeline);
            LoupeResult result{file, job, !pair && (source != file || sources->hasDevelopEdits(file)), {}};
            // With edits hidden, a file whose preview shows them is decoded afresh from its
            // RAW data; the embedded preview is the fall-back.
            if (!edits && result.edited)
                result.image = sources->renderRaw(file, display, space, pixels);
            if (result.image.isNull())
                result.image = ScreenColor::ready(sources->preview(source, pixels, display, false), space);
            MainThread::post([pipeline, result] {
                if (const auto self = pipeline.lock())
                    (*self)->loupeArrived(result);
            });
        };
        // Must come before the start: a fast job could otherwise call leave() first, which does
        // nothing at 0, and the count would then stay one too high and hold background readers
        // back.
        PictureTraffic::enter();
        // The entry is in place before loupeArrived() can look for it, since the result has to
        // pass through the main thread, which is busy here.
        m_loupePending.insert(file, PictureJob::start(m_loupeQueue, priority, std::move(work),
                                                      [] { PictureTraffic::leave(); }));
    }
}

void ImagePipeline::loupeArrived(const LoupeResult &result)
{
    // A cancelled or superseded load never overwrites a newer state.
    const auto pending = m_loupePending.constFind(result.file);
    // No entry means the load was cancelled; another job in the entry means the file was dropped
    // and queued again.
    if (pending == m_loupePending.constEnd() || *pending != result.job)
        return;
    // Removed even when the load failed: the file is then neither held nor pending, so the next
    // keepLoupe() that lists it tries again.
    m_loupePending.remove(result.file);
    if (result.edited)
        m_loupeEdited.insert(result.file);
    else
        m_loupeEdited.remove(result.file);
    if (result.image.isNull())
        return;
    // Stored before the callback, so that a listener asking for the picture finds it.
    m_loupe.insert(result.file, result.image);
    if (m_onLoupeReady)
        m_onLoupeReady(result.file);
}

// Delivers the finished render if there is one, otherwise the full-size preview. In the second
// case `completion` may be called again from renderArrived() with a sharper picture, so it must
// bear being called twice.
void ImagePipeline::loadFull(const QString &file, std::function<void(const QImage &)> completion)
{
    const std::optional<int> display = lookUp(m_orientations, file);
    // Comes before the lookup below and may let an older file go, but never this one, which it
    // puts last in the list.
    want(file);
    if (const auto rendered = m_rendered.constFind(file); rendered != m_rendered.constEnd()) {
        MainThread::post([completion = std::move(completion), picture = *rendered] { completion(picture); });
        return;
    }
    const std::weak_ptr<ImagePipeline *> pipeline = m_self;
    // Not counted as picture traffic and not tracked: only reset() stops it before it starts,
    // and then the completion is never called.
    m_fullQueue.start([pipeline, sources = m_sources, file, display, pair = lookUp(m_pairJPEG, file),
                        edits = m_showEdits, space = m_thumbSpace, completion = std::move(completion),
                        ticket = fullLoadBegins()] {
        if (pipeline.expired())
            return;
        // With a paired JPEG the source stays the file itself, so fromEditCopy is false, although
        // the preview below is read from the pair.
        const QString source = pair ? file : editedSource(file, edits, *sources, pipeline);
        FullResult result;
        result.fromEditCopy = source != file;
        result.preview = ScreenColor::ready(sources->preview(pair ? *pair : source, std::nullopt, display, false), space);
        if (!result.fromEditCopy && !pair) {
            // Two grounds for a render: the preview shows edits that are now hidden, or it is
            // judged worth replacing by a render.
            result.renderNeeded = (!edits && sources->hasDevelopEdits(file))
                || (!result.preview.isNull() && sources->worthRendering(file, result.preview));
        }
        // Once the preview is decoded the completion is called even if the pipeline has gone
        // meanwhile, but then no render follows.
        MainThread::post([pipeline, file, result, completion] {
            if (const auto self = pipeline.lock())
                (*self)->fullArrived(file, result, completion);
            else
                completion(result.preview);
        });
    });
}

// Narrows the preview queue to one thread at the first full-size load. With two loads the count
// goes 0, 1, 2 and back to 0, and only the first step up and the last step down change the width.
std::shared_ptr<ImagePipeline::FullLoadTicket> ImagePipeline::fullLoadBegins()
{
    // Loads already running go on; the current photo's preview comes first among the rest.
    if (m_fullLoads++ == 0)
        m_loupeQueue.setMaxThreadCount(1);
    // Copies of the work share this one ticket, so the end is counted once, when the last copy
    // goes.
    return std::make_shared<FullLoadTicket>(m_self);
}

void ImagePipeline::fullLoadEnded()
{
    if (--m_fullLoads == 0)
        m_loupeQueue.setMaxThreadCount(m_loupeWidth);
}

// Hands over the preview first, even a null one, so the view need not wait for a render, and then
// decides whether that preview is final.
void ImagePipeline::fullArrived(const QString &file, const FullResult &result,
                                const std::function<void(const QImage &)> &completion)
{
    completion(result.preview);
    if (result.fromEditCopy) {
        m_previewIsFull.insert(file);
        return;
    }
    // Two newer files have pushed this one out while it loaded, so no render is started for it.
    if (!m_renderWanted.contains(file))
        return;
    if (!result.renderNeeded) {
        m_previewIsFull.insert(file);
        return;
    }
    if (result.preview.isNull())
        return;
    // A render already under way is not started twice; the newest completion replaces the one
    // waiting for it.
    if (!m_renderPending.contains(file))
        startRender(file, result.preview, completion);
    else
        m_renderCallbacks.insert(file, completion);
}

void ImagePipeline::loadRegion(const QString &file, const QRectF &fraction, QSize onScreen,
                                std::function<void(const QImage &, const QRectF &)> completion)
{
    // Only the latest part asked for matters: the view has moved on from the others.
    m_regionQueue.clear();
    const std::weak_ptr<ImagePipeline *> pipeline = m_self;
    // Reads the paired JPEG or the file itself; edit copies are not consulted for parts.
    m_regionQueue.start([pipeline, sources = m_sources, source = lookUp(m_pairJPEG, file).value_or(file), fraction, onScreen,
                         display = lookUp(m_orientations, file), space = m_thumbSpace,
                         completion = std::move(completion)] {
        if (pipeline.expired())
            return;
        // Absent when the file can't be decoded in parts. The completion is still called then,
        // with a default Region.
        std::optional<Preview::Region> part = sources->region(source, fraction, display, onScreen);
        if (part)
            part->picture = ScreenColor::ready(std::move(part->picture), space);
        // Dropped once the pipeline is gone: its owner, whose view the part was for, is too.
        MainThread::post([pipeline, part = part.value_or(Preview::Region{}), completion] {
            if (!pipeline.expired())
                completion(part.picture, part.covered);
        });
    });
}

// True once a render is held or the preview is known to be the best there will be; false while a
// load or render is still under way.
bool ImagePipeline::fullIsFinal(const QString &file) const
{
    return m_rendered.contains(file) || m_previewIsFull.contains(file);
}

// Keeps the two files asked for last. With A and B in the list, asking for C lets A go, while
// asking for A again only moves it behind B.
void ImagePipeline::want(const QString &file)
{
    m_renderWanted.removeAll(file);
    m_renderWanted.append(file);
    while (m_renderWanted.size() > 2)
        letGo(m_renderWanted.takeFirst());
}

// Forgets the file's render, its callback and its final mark. It leaves m_renderWanted to the
// callers, which is why dropFull() can call it while walking that list.
void ImagePipeline::letGo(const QString &file)
{
    if (const std::shared_ptr<PictureJob> job = m_renderPending.take(file))
        job->cancel();
    m_renderCallbacks.remove(file);
    m_rendered.remove(file);
    m_previewIsFull.remove(file);
}

void ImagePipeline::dropFull()
{
    for (const QString &file : std::as_const(m_renderWanted))
        letGo(file);
    m_renderWanted.clear();
}

void ImagePipeline::startRender(const QString &file, const QImage &preview,
                                std::function<void(const QImage &)> completion)
{
    // Stored before the job starts, so that the callback is there when renderArrived() takes it.
    m_renderCallbacks.insert(file, std::move(completion));
    const std::weak_ptr<ImagePipeline *> pipeline = m_self;
    auto work = [pipeline, sources = m_sources, file, edits = m_showEdits, preview,
                 display = lookUp(m_orientations, file), space = m_thumbSpace](const std::shared_ptr<PictureJob> &job) {
        if (pipeline.expired())
            return;
        QImage picture;
        // Without develop edits the render follows the camera's look, with a plain RAW decode if
        // that gives nothing. With edits shown it is matched to the preview; with edits hidden the
        // RAW data is decoded plainly.
        if (!sources->hasDevelopEdits(file)) {
            picture = sources->renderCameraLook(file, preview, display, space);
            if (picture.isNull())
                picture = sources->renderRaw(file, display, space, std::nullopt);
        } else if (edits) {
            picture = sources->renderMatched(file, preview, display, space);
        } else {
            picture = sources->renderRaw(file, display, space, std::nullopt);
        }
        MainThread::post([pipeline, file, job, picture] {
            if (const auto self = pipeline.lock())
                (*self)->renderArrived(file, job, picture);
        });
    };
    m_renderPending.insert(file, PictureJob::start(m_renderQueue, PictureJob::Normal, std::move(work)));
}

void ImagePipeline::renderArrived(const QString &file, const std::shared_ptr<PictureJob> &job, const QImage &picture)
{
    // A file without an entry yields a null pointer here, which never equals the job, so a render
    // that was let go is refused as well.
    if (job->isCancelled() || m_renderPending.value(file) != job)
        return;
    m_renderPending.remove(file);
    const std::function<void(const QImage &)> callback = m_renderCallbacks.take(file);
    if (!m_renderWanted.contains(file))
        return;
    if (picture.isNull()) {
        // The user keeps the preview; no sharper picture is coming.
        m_previewIsFull.insert(file);
        return;
    }
    m_rendered.insert(file, picture);
    if (callback)
        callback(picture);
}

// Switches between edited and unedited pictures and drops just those that depend on the setting,
// so that they are loaded again.
void ImagePipeline::setShowEdits(bool show)
{
    if (show == m_showEdits)
        return;
    // Set before anything is dropped, because loads started from the callbacks below copy this
    // value.
    m_showEdits = show;
    dropFull();
    for (const QString &file : std::as_const(m_loupeEdited)) {
        m_loupe.remove(file);
        cancelPending(m_loupePending, file);
    }
    m_loupeEdited.clear();

    QList<QString> redo;
    if (show) {
        for (auto it = m_thumbs.cbegin(); it != m_thumbs.cend(); ++it) {
            if (m_sources->sidecarEdits(it.key()))
                redo.append(it.key());
        }
    } else {
        // Copied before the set is cleared below. These are the files whose thumbnails were
        // recorded as showing sidecar edits.
        redo = m_sidecarThumbs.values();
    }
    m_sidecarThumbs.clear();
    for (const QString &file : std::as_const(redo)) {
        // The cached thumbnails go before the callback; a reload prompted by it would otherwise
        // find the old ones.
        m_sources->forgetThumbs(file);
        dropPictures(file);
        if (m_onSidecarEdited)
            m_onSidecarEdited(file);
    }
}
