#include "Korvelo/MainWindow/MetadataPanels.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridDelegate.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Info/InfoView.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QPointer>

#include <algorithm>

namespace {

// What an Info save writes: a removal stays one; a text with a variable or a code gets
// them filled in for the photo, with the other typed texts already in place so that a
// field may refer to another; any other text is written exactly as typed.
InfoModel::Changes expandTyped(const InfoModel::Changes &changes, Library &library, int photo)
{
    CodeReplacements &codes = CodeReplacements::shared();
    const QString delimiter = codes.delimiter();
    auto expands = [&delimiter](const std::optional<QString> &text) {
        return text && (text->contains(QLatin1Char('{')) || text->contains(delimiter));
    };
    if (std::none_of(changes.cbegin(), changes.cend(), expands))
        return changes;
    QMap<QString, QString> texts;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        if (change.value())
            texts.insert(change.key(), *change.value());
    library.waitForWrites();
    const Variables::Context typed = MetadataTemplate::withTyped(SheetTargets::photoContext(library, photo), texts);
    InfoModel::Changes expanded = changes;
    for (auto change = expanded.begin(); change != expanded.end(); ++change)
        if (expands(change.value()))
            change.value() = Variables::evaluate(codes.expand(*change.value(), &typed), typed, QString());
    return expanded;
}

} // namespace

HostedWindow *MetadataPanels::infoWindow() const
{
    return m_infoWindow;
}

bool MetadataPanels::mayCloseInfo()
{
    InfoModel *model = m_infoWindow && m_infoWindow->isVisible() ? m_infoWindow->findChild<InfoModel *>() : nullptr;
    return !model || model->mayClose();
}

void MetadataPanels::showInfo()
{
    if (!m_sheet.library())
        return;
    const QList<int> visible = m_sheet.library()->visible();
    const QList<int> operation = m_targets.opPhotos();
    const bool onOperation = operation.size() >= 2;
    const QList<int> photos = onOperation ? operation : visible;
    if (photos.isEmpty())
        return;
    const std::optional<int> wanted = operation.size() == 1 ? std::optional(operation.first()) : m_sheet.place().currentPhoto();
    const int start = onOperation || !wanted ? 0 : std::max<int>(0, photos.indexOf(*wanted));

    QList<InfoModel::Item> items;
    for (int index : photos)
        items.append({index, m_sheet.library()->photos().at(index)});
    InfoModel *model = makeInfoModel(items, start, !onOperation);

    if (m_infoWindow) {
        m_infoWindow->close();
        m_infoWindow->deleteLater();
    }
    QPointer<MetadataPanels> self(this);
    auto close = [self] {
        if (self && self->m_infoWindow)
            self->m_infoWindow->close();
    };
    m_infoWindow = new HostedWindow(QStringLiteral("Metadata (IPTC) Info"), QSize(1080, 720), QStringLiteral("KVInfo"),
                                    new InfoView(*model, close));
    model->setParent(m_infoWindow);
    m_infoWindow->showWindow();
}

InfoModel *MetadataPanels::makeInfoModel(const QList<InfoModel::Item> &items, int start, bool selectShown)
{
    QPointer<MetadataPanels> self(this);
    const std::weak_ptr<Library> weak = m_sheet.library();
    // The window writes to the sheet it was opened on: once that is closed there is no
    // photo left to save into, which the user is told rather than left guessing.
    auto sheetOf = [self, weak](int index) -> std::shared_ptr<Library> {
        const std::shared_ptr<Library> library = weak.lock();
        if (library && index < library->photos().size())
            return library;
        if (self)
            self->m_messages.showBanner(QStringLiteral("The Info window's sheet was closed: nothing was saved."), false, false);
        return nullptr;
    };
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
    auto save = [self, sheetOf](int index, const InfoModel::Changes &changes, const CullChoice &cull) {
        const std::shared_ptr<Library> library = self ? sheetOf(index) : nullptr;
        if (!library)
            return;
        if (!changes.isEmpty()) {
            const IPTC::Changes values = IPTC::typed(expandTyped(changes, *library, index));
            library->writeMetadata({index}, [values](int) { return values; }, self->m_messages.bannerWhenWritten(std::nullopt));
        }
        if (!cull.isEmpty())
            library->update({index}, [cull](Photo &photo) { cull.applyTo(photo); });
    };
    auto applyTemplate = [self, sheetOf](const InfoModel::Values &values, int index) {
        const std::shared_ptr<Library> library = self ? sheetOf(index) : nullptr;
        if (!library)
            return InfoModel::Changes();
        // A copy: filling the form shows the next number without taking it.
        SequenceNumber seq = SequenceNumber::current();
        library->waitForWrites();
        return templateChanges(MetadataTemplate::global(), values, SheetTargets::photoContext(*library, index), seq);
    };
    auto thumb = [self](const QString &url) {
        if (!self || !self->m_pictures.pipeline())
            return QImage();
        const QImage held = self->m_pictures.pipeline()->thumbImage(url);
        if (held.isNull())
            self->m_pictures.pipeline()->requestThumb(url);
        return held;
    };
    auto *model = new InfoModel(items, start, read, save, applyTemplate, thumb);
    model->orientation = [self](const QString &url) -> std::optional<int> {
        if (!self || !self->m_pictures.pipeline())
            return std::nullopt;
        const auto found = self->m_pictures.pipeline()->orientations().constFind(url);
        return found != self->m_pictures.pipeline()->orientations().cend() ? std::optional(*found) : std::nullopt;
    };
    // Asked at every keystroke, for the codes typed: the files as they are, without waiting.
    model->context = [self, weak](int index) -> std::optional<Variables::Context> {
        const std::shared_ptr<Library> library = weak.lock();
        if (!self || !library || index >= library->photos().size())
            return std::nullopt;
        return SheetTargets::photoContext(*library, index);
    };
    if (uploadAfterInfoSave)
        model->upload = [self](int index) {
            if (self && self->uploadAfterInfoSave)
                self->uploadAfterInfoSave(index);
        };
    model->onShow = [self, weak, selectShown](int index) {
        if (self && weak.lock() == self->m_sheet.library())
            self->followInfo(index, selectShown);
    };
    return model;
}

InfoModel *MetadataPanels::shownInfoModel() const
{
    return m_infoWindow && m_infoWindow->isVisible() ? m_infoWindow->findChild<InfoModel *>() : nullptr;
}

void MetadataPanels::followInfo(int photo, bool select)
{
    if (!m_sheet.library() || !m_sheet.grid() || m_sheet.place().mode() == SheetPlace::Mode::loupe)
        return;
    const int position = int(m_sheet.library()->visible().indexOf(photo));
    if (position < 0)
        return;
    if (select) {
        if (m_sheet.grid()->selectedItems() != QList<int>{position})
            m_sheet.grid()->setSelection({position});
        // The grid's own handling of a pick: the current position follows, a drop's
        // selection is forgotten and the status line is redone.
        m_gridPicks.didSelectItems({position});
    }
    m_sheet.grid()->scrollToItem(position);
}
