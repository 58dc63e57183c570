#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Defaults.h"
#include "Platform/MainThread.h"

#include <QPushButton>
#include <QThread>
#include <QThreadPool>

namespace {

// Looks up in the background which items have no cached thumbnail yet and hands them to
// `found` on the main thread, unless the controller is gone by then.
void lookUpMissing(MainController *controller, const QList<ThumbItem> &items, QThread::Priority priority,
                   std::function<void(const QList<ThumbItem> &)> found)
{
    QThreadPool::globalInstance()->start(
        [controller = QPointer(controller), items, found = std::move(found)] {
            QList<ThumbItem> missing = ThumbBuilder::missing(items, ThumbBuilder::pixels, PictureSources::standard());
            MainThread::post([controller, found, missing = std::move(missing)] {
                if (controller)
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

bool MainController::thumbOfferOn()
{
    return Defaults::standard().boolValue(QStringLiteral("thumbOfferOn")).value_or(true);
}

void MainController::setUpThumbOffer()
{
    hideBar(m_thumbOffer);
    connect(m_thumbOffer->build(), &QPushButton::clicked, this, &MainController::thumbOfferBuild);
    connect(m_thumbOffer->notNow(), &QPushButton::clicked, this, &MainController::thumbOfferNotNow);
    connect(m_thumbOffer->never(), &QPushButton::clicked, this, &MainController::thumbOfferNever);
}

void MainController::updateThumbOffer()
{
    hideBar(m_thumbOffer);
    m_thumbOfferPending.clear();
    m_thumbOfferKey.reset();
    if (!m_library || !m_library->onNetwork() || !thumbOfferOn() || ThumbCache::policy() == ThumbCache::Policy::Off)
        return;
    const QString key = m_library->key();
    if (m_thumbOfferAnswered.contains(key) || ThumbBuilder::shared().isRunning(key))
        return;

    const QHash<QString, int> orientations = m_pipeline ? m_pipeline->orientations() : QHash<QString, int>();
    QList<ThumbItem> items;
    items.reserve(m_library->photos().size());
    for (const Photo &photo : m_library->photos()) {
        const auto found = orientations.constFind(photo.url());
        items.append(itemOf(photo, found == orientations.constEnd() ? std::nullopt : std::optional<int>(*found)));
    }
    const bool plural = m_library->folders().size() >= 2 || m_library->isRecursive();
    const qsizetype total = items.size();

    lookUpMissing(this, items, QThread::LowPriority, [this, key, total, plural](const QList<ThumbItem> &missing) {
        // The user may have moved on to another sheet, or answered, while the cache was asked.
        if (!m_library || m_library->key() != key || m_thumbOfferAnswered.contains(key)
            || missing.size() < ThumbOffer::leastMissing)
            return;
        m_thumbOfferPending = missing;
        m_thumbOfferKey = key;
        const QString text = ThumbOffer::sentence(missing.size(), total, plural);
        m_thumbOffer->setText(text);
        m_thumbOffer->setToolTip(text);
        m_thumbOffer->show();
    });
}

void MainController::thumbOfferBuild()
{
    hideBar(m_thumbOffer);
    if (!m_thumbOfferKey || !m_library || m_library->key() != *m_thumbOfferKey)
        return;
    m_thumbOfferAnswered.insert(*m_thumbOfferKey);
    startThumbBuild(m_thumbOfferPending, *m_thumbOfferKey, m_library->displayName());
}

void MainController::thumbOfferNotNow()
{
    if (m_thumbOfferKey)
        m_thumbOfferAnswered.insert(*m_thumbOfferKey);
    hideBar(m_thumbOffer);
}

void MainController::thumbOfferNever()
{
    Defaults::standard().setValue(QStringLiteral("thumbOfferOn"), false);
    hideBar(m_thumbOffer);
    showBanner(ThumbOffer::neverAgain(), false, true);
}

void MainController::startThumbBuild(const QList<ThumbItem> &items, const QString &key, const QString &title)
{
    QThreadPool::globalInstance()->start(
        [controller = QPointer(this), items, key, title] {
            const ThumbOffer::Room room = ThumbOffer::room(ThumbCache::size().bytes, ThumbCache::limitGB(), items.size());
            MainThread::post([controller, room, items, key, title] {
                if (!controller)
                    return;
                if (room.fits()) {
                    ThumbBuilder::shared().build(items, key, title);
                    return;
                }
                const Alert alert = ThumbOffer::roomAlert(room, items.size());
                MainController *self = controller;
                self->alertLater(alert, [self, buttons = alert.buttons, room, items, key, title](int answer) {
                    if (room.fit > 0 && answer == 0) {
                        ThumbBuilder::shared().build(items.first(room.fit), key, title);
                    } else if (buttons.value(answer) == ThumbOffer::openSettings) {
                        Defaults::standard().setValue(QStringLiteral("prefsPane"), QStringLiteral("Caching"));
                        emit self->preferencesRequested();
                    }
                });
            });
        },
        QThread::HighPriority);
}

void MainController::buildThumbnails(const QStringList &folders, bool recursive)
{
    QList<Photo> photos;
    if (recursive) {
        std::optional<QList<Photo>> scanned = scanWithCancel(folders);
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
    for (const Photo &photo : std::as_const(photos))
        items.append(itemOf(photo, photo.orientation() ? std::optional<int>(int(*photo.orientation())) : std::nullopt));

    const qsizetype total = items.size();
    lookUpMissing(this, items, QThread::HighPriority, [this, title, key, total](const QList<ThumbItem> &missing) {
        if (total == 0) {
            showBanner(ThumbOffer::noPhotos(title), false, true);
        } else if (missing.isEmpty()) {
            showBanner(ThumbOffer::allKept(total, title), true, false);
        } else {
            alertLater(ThumbOffer::buildQuestion(title, missing.size(), total),
                       [this, missing, key, title](int answer) {
                           if (answer == 0)
                               startThumbBuild(missing, key, title);
                       });
        }
    });
}
