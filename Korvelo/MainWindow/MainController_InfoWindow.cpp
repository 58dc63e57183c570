/*
 * Opens the metadata window on a list of photos and gives its model the callbacks that read, save,
 * fill from the template and fetch thumbnails. The callbacks hold the controller and the library
 * weakly, since the window can outlive the sheet it was opened on. Edits go back through the
 * library, and while browsing, the photo shown in the window is also selected in the grid.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MetadataWindows/InfoModel.h"
#include "Korvelo/MetadataWindows/InfoView.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QPointer>

#include <algorithm>

HostedWindow *MainController::infoWindow() const
{
    return m_infoWindow;
}

void MainController::showInfo()
{
    if (!m_library)
        return;
    const QList<int> visible = m_library->visible();
    const QList<int> operation = opPhotos();
    // Two or more photos are worked through as a set from the first; with fewer, the window
    // browses all visible photos, starting at the chosen or current one.
    const bool onOperation = operation.size() >= 2;
    const QList<int> photos = onOperation ? operation : visible;
    if (photos.isEmpty())
        return;
    const std::optional<int> wanted = operation.size() == 1 ? std::optional(operation.first()) : m_currentPhoto;
    // indexOf gives -1 for a photo that isn't visible, which max turns into the first photo.
    const int start = onOperation || !wanted ? 0 : std::max<int>(0, photos.indexOf(*wanted));

    QList<InfoModel::Item> items;
    for (int index : photos)
        items.append({index, m_library->photos().at(index)});
    InfoModel *model = makeInfoModel(items, start, !onOperation);

    if (m_infoWindow) {
        // One info window at a time; deleteLater leaves the old one standing until control is back
        // in the event loop.
        m_infoWindow->close();
        m_infoWindow->deleteLater();
    }
    QPointer<MainController> self(this);
    auto close = [self] {
        if (self && self->m_infoWindow)
            self->m_infoWindow->close();
    };
    m_infoWindow = new HostedWindow(QStringLiteral("Metadata (IPTC) Info"), QSize(1080, 720), QStringLiteral("KVInfo"),
                                    new InfoView(*model, close));
    // The window owns the model from here, so both go together.
    model->setParent(m_infoWindow);
    m_infoWindow->showWindow();
}

InfoModel *MainController::makeInfoModel(const QList<InfoModel::Item> &items, int start, bool selectShown)
{
    QPointer<MainController> self(this);
    const std::weak_ptr<Library> weak = m_library;
    // The photo's own values as the files hold them now: waiting for the sheet's queued
    // writes would stall the window behind a long batch.
    auto read = [weak, items](int index) {
        const std::shared_ptr<Library> library = weak.lock();
        if (library && index < library->photos().size()) {
            const Photo &photo = library->photos().at(index);
            return InfoModel::Read{IPTC::read(photo), photo};
        }
        // The sheet is gone: the photo as it stood, with nothing to show of its values.
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [index](const InfoModel::Item &each) { return each.index == index; });
        return InfoModel::Read{{}, item->photo};
    };
    auto save = [self, weak](int index, const InfoModel::Changes &changes, const CullChoice &cull) {
        const std::shared_ptr<Library> library = weak.lock();
        if (!self || !library || index >= library->photos().size())
            return;
        // Values and cull marks are saved apart, and an empty half is skipped so that it queues
        // nothing. With nullopt as the banner, only failures are reported.
        if (!changes.isEmpty())
            library->writeMetadata({index}, [values = IPTC::typed(changes)](int) { return values; },
                                   self->bannerWhenWritten(std::nullopt));
        if (!cull.isEmpty())
            library->update({index}, [cull](Photo &photo) { cull.applyTo(photo); });
    };
    auto applyTemplate = [](const InfoModel::Values &values, int) {
        InfoModel::Values applied = values;
        const QMap<QString, std::optional<QString>> changes = MetadataTemplate::global().changes(values, nullptr);
        // A change without a value means the template clears that field, which the window's values
        // express as an empty string.
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            applied.insert(change.key(), change.value().value_or(QString()));
        return applied;
    };
    auto thumb = [self](const QString &url) {
        if (!self || !self->m_pipeline)
            return QImage();
        // Returns at once, with a null image if the thumbnail isn't held yet; the request lets a
        // later call find it.
        const QImage held = self->m_pipeline->thumbImage(url);
        if (held.isNull())
            self->m_pipeline->requestThumb(url);
        return held;
    };
    auto *model = new InfoModel(items, start, read, save, applyTemplate, thumb);
    model->onShow = [self, weak, selectShown](int index) {
        const std::shared_ptr<Library> library = weak.lock();
        if (!self || !selectShown || library != self->m_library)
            return;
        // The model speaks in photo indices and the grid in positions: with photos 4, 7 and 9
        // visible, index 7 is position 1. A photo filtered out of view gives -1 and leaves the
        // selection alone.
        const qsizetype position = library->visible().indexOf(index);
        if (position >= 0)
            self->selectInGrid(int(position));
    };
    return model;
}
