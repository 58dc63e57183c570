/*
 * Finds photos without a cached thumbnail and gets them built, either by offering it in a bar over
 * the shown sheet or on a direct request for folders. Both ways ask the cache on the thread pool,
 * return to the main thread with the missing items, and after a yes meet in startThumbBuild(),
 * which measures the room before anything is built. The pending items and their key belong
 * together and describe the offer in the bar. Keys already answered are remembered, so the same
 * sheet isn't offered again.
 */
#include "Korvelo/MainWindow/ThumbnailOffer.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/Seams/Sheet/FolderScans.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbOfferHolder.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"

#include <QPushButton>
#include <QThread>
#include <QThreadPool>

namespace {

// Looks up in the background which items have no cached thumbnail yet and hands them to
// `found` on the main thread, unless the offer is gone by then.
void lookUpMissing(ThumbnailOffer *offer, const QList<ThumbItem> &items, QThread::Priority priority,
                   std::function<void(const QList<ThumbItem> &)> found)
{
    // The priority only orders the pool's queue: a waiting look-up with HighPriority starts before
    // one with LowPriority. It doesn't change the thread's own priority.
    QThreadPool::globalInstance()->start(
        [offer = QPointer(offer), items, found = std::move(found)] {
            QList<ThumbItem> missing = ThumbBuilder::missing(items, ThumbBuilder::pixels, PictureSources::standard());
            MainThread::post([offer, found, missing = std::move(missing)] {
                // Tested here and not on the pool, because the offer lives on the main thread and
                // can't disappear between this test and the call. The callers' `found` captures a
                // plain `this` and relies on it.
                if (offer)
                    found(missing);
            });
        },
        priority);
}

ThumbItem itemOf(const Photo &photo, std::optional<int> display)
{
    return {photo.url(), display, photo.fileDate()};
}

void hideBar(ThumbOfferBar *bar)
{
    if (bar && !bar->isHidden())
        bar->hide();
}

} // namespace

ThumbnailOffer::ThumbnailOffer(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

bool ThumbnailOffer::thumbOfferOn()
{
    return Defaults::standard().boolValue(QStringLiteral("thumbOfferOn")).value_or(true);
}

void ThumbnailOffer::setUpThumbOffer()
{
    hideBar(m_neighbours.bar.thumbOffer());
    connect(m_neighbours.bar.thumbOffer()->build(), &QPushButton::clicked, this, &ThumbnailOffer::thumbOfferBuild);
    connect(m_neighbours.bar.thumbOffer()->notNow(), &QPushButton::clicked, this, &ThumbnailOffer::thumbOfferNotNow);
    connect(m_neighbours.bar.thumbOffer()->never(), &QPushButton::clicked, this, &ThumbnailOffer::thumbOfferNever);
}

// Withdraws the old offer before any check, so each early return leaves the bar hidden and no key
// for a button to act on. The cheap refusals come first; only a sheet that passes them has its
// photos listed and looked up.
void ThumbnailOffer::updateThumbOffer()
{
    hideBar(m_neighbours.bar.thumbOffer());
    m_thumbOfferPending.clear();
    m_thumbOfferKey.reset();
    const std::shared_ptr<Library> &library = m_neighbours.sheet.library();
    if (!library || !library->onNetwork() || !thumbOfferOn() || ThumbCache::policy() == ThumbCache::Policy::Off)
        return;
    const QString key = library->key();
    if (m_thumbOfferAnswered.contains(key) || ThumbBuilder::shared().isRunning(key))
        return;

    // Without a pipeline the map is empty, and each item then goes without an orientation, as does
    // a photo the map doesn't hold.
    const ImagePipeline *pipeline = m_neighbours.pictures.pipeline();
    const QHash<QString, int> orientations = pipeline ? pipeline->orientations() : QHash<QString, int>();
    QList<ThumbItem> items;
    items.reserve(library->photos().size());
    for (const Photo &photo : library->photos()) {
        const auto found = orientations.constFind(photo.url());
        items.append(itemOf(photo, found == orientations.constEnd() ? std::nullopt : std::optional<int>(*found)));
    }
    // Chooses the wording of the sentence: two folders count as plural, and so does a single
    // folder shown with its subfolders.
    const bool plural = library->folders().size() >= 2 || library->isRecursive();
    const qsizetype total = items.size();

    lookUpMissing(this, items, QThread::LowPriority, [this, key, total, plural](const QList<ThumbItem> &missing) {
        // The user may have moved on to another sheet, or answered, while the cache was asked.
        if (!m_neighbours.sheet.library() || m_neighbours.sheet.library()->key() != key || m_thumbOfferAnswered.contains(key)
            || missing.size() < ThumbOffer::leastMissing)
            return;
        // Stored together and only now, so that Build takes exactly the photos the sentence
        // counts, and only for the sheet they were looked up for.
        m_thumbOfferPending = missing;
        m_thumbOfferKey = key;
        const QString text = ThumbOffer::sentence(missing.size(), total, plural);
        m_neighbours.bar.thumbOffer()->setText(text);
        m_neighbours.bar.thumbOffer()->setToolTip(text);
        m_neighbours.bar.thumbOffer()->show();
    });
}

void ThumbnailOffer::thumbOfferBuild()
{
    hideBar(m_neighbours.bar.thumbOffer());
    // The pending items are only good for the sheet they were found in; with another sheet shown,
    // or none, the click just hides the bar.
    if (!m_thumbOfferKey || !m_neighbours.sheet.library() || m_neighbours.sheet.library()->key() != *m_thumbOfferKey)
        return;
    // Counts as answered before the room is known, so the offer doesn't return for this sheet even
    // if the question about room ends without a build.
    m_thumbOfferAnswered.insert(*m_thumbOfferKey);
    startThumbBuild(m_thumbOfferPending, *m_thumbOfferKey, m_neighbours.sheet.library()->displayName());
}

void ThumbnailOffer::thumbOfferNotNow()
{
    if (m_thumbOfferKey)
        m_thumbOfferAnswered.insert(*m_thumbOfferKey);
    hideBar(m_neighbours.bar.thumbOffer());
}

// Turns the offer off for all sheets through the stored setting, which updateThumbOffer() reads
// afresh each time; no single key needs remembering.
void ThumbnailOffer::thumbOfferNever()
{
    Defaults::standard().setValue(QStringLiteral("thumbOfferOn"), false);
    hideBar(m_neighbours.bar.thumbOffer());
    m_neighbours.messages.showBanner(ThumbOffer::neverAgain(), false, true);
}

// Measures the cache on the pool, then decides on the main thread: a build that fits starts
// without a question, any other waits for the user's answer.
void ThumbnailOffer::startThumbBuild(const QList<ThumbItem> &items, const QString &key, const QString &title)
{
    QThreadPool::globalInstance()->start(
        [offer = QPointer(this), items, key, title] {
            const ThumbOffer::Room room = ThumbOffer::room(ThumbCache::size().bytes, ThumbCache::limitGB(), items.size());
            MainThread::post([offer, room, items, key, title] {
                if (!offer)
                    return;
                if (room.fits()) {
                    ThumbBuilder::shared().build(items, key, title);
                    return;
                }
                const Alert alert = ThumbOffer::roomAlert(room, items.size());
                const auto answered = [offer, buttons = alert.buttons, room, items, key, title](int answer) {
                    // The first button means "build what fits" only when something fits. With 500
                    // items and room for 200, answer 0 builds the first 200; with room for none,
                    // answer 0 is judged by its button's text like the others.
                    if (room.fit > 0 && answer == 0) {
                        ThumbBuilder::shared().build(items.first(room.fit), key, title);
                    } else if (buttons.value(answer) == ThumbOffer::openSettings) {
                        // Stored before the window opens, since showSettings() opens the page this
                        // setting names.
                        Defaults::standard().setValue(QStringLiteral("prefsPane"), QStringLiteral("Caching"));
                        if (offer)
                            offer->showSettings();
                    }
                };
                offer->m_neighbours.messages.alertLater(alert, answered);
            });
        },
        QThread::HighPriority);
}

// Unlike the bar's offer, this needs no shown sheet, ignores thumbOfferOn() and has no least
// number: one missing thumbnail is enough for the question.
void ThumbnailOffer::buildThumbnails(const QStringList &folders, bool recursive)
{
    QList<Photo> photos;
    if (recursive) {
        // A scan that gives no list ends the command without a message, whereas an empty list goes
        // on and is reported as having no photos.
        std::optional<QList<Photo>> scanned = m_neighbours.scans.scanWithCancel(folders);
        if (!scanned)
            return;
        photos = std::move(*scanned);
    } else {
        for (const QString &folder : folders)
            photos.append(PhotoScanner::scan(folder));
    }
    const QString title = ThumbOffer::title(folders, recursive);
    const QString key = ThumbOffer::key(folders, recursive);
    QList<ThumbItem> items;
    items.reserve(photos.size());
    // The orientation comes from the scanned photo itself, as these folders needn't be the ones
    // the pipeline has maps for.
    for (const Photo &photo : std::as_const(photos))
        items.append(itemOf(photo, photo.orientation() ? std::optional<int>(int(*photo.orientation())) : std::nullopt));

    const qsizetype total = items.size();
    lookUpMissing(this, items, QThread::HighPriority, [this, title, key, total](const QList<ThumbItem> &missing) {
        // Has to be tested first: with no photos nothing is missing either, and the next branch
        // would report that all thumbnails are kept.
        if (total == 0) {
            m_neighbours.messages.showBanner(ThumbOffer::noPhotos(title), false, true);
        } else if (missing.isEmpty()) {
            m_neighbours.messages.showBanner(ThumbOffer::allKept(total, title), true, false);
        } else {
            m_neighbours.messages.alertLater(ThumbOffer::buildQuestion(title, missing.size(), total),
                       [this, missing, key, title](int answer) {
                           // Only the first button builds. startThumbBuild() may then ask a second
                           // question, when the cache lacks room.
                           if (answer == 0)
                               startThumbBuild(missing, key, title);
                       });
        }
    });
}
