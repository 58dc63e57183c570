// The loupe bar (name and place, exposure readout, badges), the stack panel beside it, and
// the readouts read ahead of the user so that stepping through a sheet shows them at once.
#include "Korvelo/MainWindow/LoupeTools.h"

#include "Korvelo/Common/Appearance/Badges.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbTrimming.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "KorveloCore/Photos/Exposure.h"
#include "Platform/Threads/OperationQueue.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <thread>

namespace {

// Stacks read ahead of the current one.
constexpr int readAhead = 5;
// Bursts of refreshes trim the thumbnail loads once.
constexpr int thumbTrimDelayMs = 400;
// How long a batch on a network sheet sleeps before it looks again whether picture loading has
// ceased.
constexpr auto trafficPoll = std::chrono::milliseconds(30);

// A batch leaves waiting exactly once, by an atomic exchange: either the worker starts it or the
// main thread cancels it, and whoever comes first wins.
enum BatchState { waiting, started, cancelled };

// A file without readable exposure data gives an empty text. That is cached like any other, so the
// file is not read again at each step.
QString readExposureOf(const QString &path)
{
    const std::optional<Exposure> exposure = Exposure::read(path);
    return exposure ? exposure->text() : QString();
}

} // namespace

LoupeTools::LoupeTools(const Neighbours &neighbours)
    : m_zoomAmount(storedZoomAmount())
    , m_sheet(neighbours.sheet)
    , m_pictures(neighbours.pictures)
    , m_cells(neighbours.cells)
    , m_thumbs(neighbours.thumbs)
    , m_stepping(neighbours.stepping)
    , m_refresh(neighbours.refresh)
    , m_chrome(neighbours.chrome)
    , m_reference(neighbours.reference)
    , m_orientations(neighbours.orientations)
{
}

QString LoupeTools::barBadges(const Photo &photo)
{
    return Badges::line(photo, 14, true);
}

// Defined here, where OperationQueue is a complete type, which the unique_ptr to the queue needs
// in order to destroy it.
LoupeTools::~LoupeTools() = default;

// Refreshes the bar and the stack panel for the current photo. If the readout is not known yet,
// the bar appears without it, and mergeExposures calls this again once it has been read.
void LoupeTools::updateLoupeInfo()
{
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    if (!m_sheet.library() || !current)
        return;
    trimThumbsSoon();
    const Photo &photo = m_sheet.library()->photos().at(*current);
    const PhotoGroups &groups = m_sheet.library()->groups();
    LoupeView *loupe = m_sheet.preview()->pane();
    // The place counts stacks, not photos, and positions start at 0: position 4 among 120 stacks
    // reads "5 / 120".
    loupe->showInfo(QFileInfo(photo.url()).fileName() + QStringLiteral("    %1 / %2").arg(m_sheet.place().position() + 1).arg(groups.size()),
                    exposureText(photo.url()), barBadges(photo));
    // A readout found in the cache asks for no read, so the stacks ahead are kept read here:
    // otherwise every sixth step would wait for its readout.
    prefetchExposures(std::nullopt);

    const std::span<const int> stack = groups.at(m_sheet.place().position());
    QList<QString> urls;
    for (const int index : stack) {
        const QString &url = m_sheet.library()->photos().at(index).url();
        urls.append(url);
        // A held thumbnail counts as used, so the trim keeps the stack's frames.
        if (m_pictures.pipeline() && m_pictures.pipeline()->thumbImage(url).isNull())
            m_pictures.pipeline()->requestThumb(url);
    }
    // A single photo is no stack to be gone through, so this stays false below two frames.
    const bool seenAll = stack.size() >= 2 && m_sheet.place().seenInStack().size() >= stack.size();
    QPointer<LoupeTools> self(this);
    // The member is held within the stack: member 4 in a stack of 3 frames becomes 2, the last
    // one.
    loupe->stackPanel()->update(urls, std::min(m_sheet.place().member(), int(stack.size()) - 1), seenAll,
                                [self](const QString &url) -> std::optional<QImage> {
                                    // The panel may ask after the loupe tools or the pipeline have
                                    // gone, hence both checks; a thumbnail not loaded yet is
                                    // reported as none.
                                    if (!self || !self->m_pictures.pipeline())
                                        return std::nullopt;
                                    const QImage thumb = self->m_pictures.pipeline()->thumbImage(url);
                                    return thumb.isNull() ? std::nullopt : std::optional<QImage>(thumb);
                                });
    loupe->layOut();
}

void LoupeTools::trimThumbsSoon()
{
    // Calls during the delay are absorbed and do not restart it, so steady stepping cannot put the
    // trim off for ever.
    if (m_thumbDropPending)
        return;
    m_thumbDropPending = true;
    QPointer<LoupeTools> self(this);
    QTimer::singleShot(thumbTrimDelayMs, this, [self] {
        if (!self)
            return;
        // Cleared before the trim, so that a refresh set off by it can schedule the next one.
        self->m_thumbDropPending = false;
        self->m_thumbs.dropThumbsOutOfView();
    });
}

// Tries the cache, then the details the library already holds, and last a background read. Only
// that last case returns an empty text for the moment.
QString LoupeTools::exposureText(const QString &url)
{
    if (const auto cached = m_exposures.constFind(url); cached != m_exposures.constEnd())
        return *cached;
    if (m_sheet.library()) {
        const QList<Photo> &photos = m_sheet.library()->photos();
        for (qsizetype index = 0; index < photos.size(); ++index) {
            if (photos[index].url() != url)
                continue;
            if (const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(index)) {
                // The photo's details keep focal length and camera model outside the exposure, so
                // both are put into a copy before its text is made. A model of blanks alone counts
                // as none.
                Exposure exposure = info->exposure;
                exposure.focalLength = info->focalLength;
                const QString model = info->model.trimmed();
                exposure.camera = model.isEmpty() ? std::nullopt : std::optional<QString>(model);
                const QString text = exposure.text();
                m_exposures.insert(url, text);
                return text;
            }
            // The photo was found but its details are not there yet, so searching on is pointless
            // and the file is read instead.
            break;
        }
    }
    prefetchExposures(url);
    return {};
}

// Reads the wanted photo, if one is given, and the first photo of each of the next five stacks.
// After a miss in exposureText, the second call from updateLoupeInfo finds them all in
// m_exposuresReading and starts nothing.
void LoupeTools::prefetchExposures(const std::optional<QString> &including)
{
    if (!m_sheet.library())
        return;
    QStringList candidates;
    if (including)
        candidates.append(*including);
    const PhotoGroups &groups = m_sheet.library()->groups();
    // From position 10 this covers 11 to 15; in a sheet of 13 stacks it ends at 12.
    for (int position = m_sheet.place().position() + 1; position < std::min(m_sheet.place().position() + 1 + readAhead, int(groups.size())); ++position)
        candidates.append(m_sheet.library()->photos().at(groups.first(position)).url());
    QStringList batch;
    for (const QString &url : std::as_const(candidates))
        if (!m_exposures.contains(url) && !m_exposuresReading.contains(url) && !batch.contains(url))
            batch.append(url);
    if (batch.isEmpty())
        return;

    // Only the newest batch may wait: the earlier ones that have not started never will.
    for (const auto &state : std::as_const(m_exposureBatches)) {
        // The exchange fails for a batch that has already started; it runs to its end and its
        // results are still merged.
        int expected = waiting;
        state->compare_exchange_strong(expected, cancelled);
    }
    m_exposureBatches.clear();
    // Replaced, not extended: files of cancelled batches must leave the set, or they would count
    // as being read and never be asked for again. Files of a started batch leave it too and may be
    // read twice, which mergeExposures tolerates.
    m_exposuresReading = QSet<QString>(batch.cbegin(), batch.cend());
    if (!m_exposureQueue)
        m_exposureQueue = std::make_unique<OperationQueue>(QStringLiteral("exposures"), 2, 5);
    auto state = std::make_shared<std::atomic<int>>(waiting);
    m_exposureBatches.append(state);
    // Taken on the main thread together with the reader, so the worker does not have to touch the
    // sheet.
    const bool onNetwork = m_sheet.library()->onNetwork();
    const auto read = readExposure ? readExposure : readExposureOf;
    QPointer<LoupeTools> self(this);
    m_exposureQueue->add([self, state, batch, onNetwork, read, including] {
        // Claims the batch; if it was cancelled while it waited in the queue, nothing is read.
        int expected = waiting;
        if (!state->compare_exchange_strong(expected, started))
            return;
        // On a network sheet the pictures the user waits for go first.
        while (onNetwork && PictureTraffic::count() >= 1)
            std::this_thread::sleep_for(trafficPoll);
        QList<std::pair<QString, QString>> results;
        for (const QString &url : batch)
            results.append({url, read(url)});
        // The whole batch is delivered at once, so the wanted readout appears when the ones read
        // ahead are finished too.
        QMetaObject::invokeMethod(qApp, [self, results, including] {
            if (self)
                self->mergeExposures(results, including);
        }, Qt::QueuedConnection);
    });
}

void LoupeTools::mergeExposures(const QList<std::pair<QString, QString>> &read, const std::optional<QString> &wanted)
{
    // A text already in the cache is kept, as exposureText may have filled it from the library's
    // details while the file was being read.
    for (const auto &[url, text] : read) {
        if (!m_exposures.contains(url))
            m_exposures.insert(url, text);
        m_exposuresReading.remove(url);
    }
    if (!wanted || m_sheet.place().mode() != Mode::loupe || !m_sheet.library())
        return;
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    // Only a readout for the photo still on screen refreshes the bar. Its text is in the cache by
    // now, even if empty, so the refresh does not ask for the same file again.
    if (current && m_sheet.library()->photos().at(*current).url() == *wanted)
        updateLoupeInfo();
}
