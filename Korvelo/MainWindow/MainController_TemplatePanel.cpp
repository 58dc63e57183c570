/*
 * Creates the template windows on first use and answers what they ask of the controller: the
 * values of a selected photo, and applying the global template. Applying writes the metadata
 * changes and then, separately, sets the rating, colour class and tag.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/CullChoice.h"
#include "Korvelo/MetadataWindows/TemplateWindows.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QPointer>

TemplateWindows &MainController::templateWindows()
{
    if (m_templateWindows)
        return *m_templateWindows;
    m_templateWindows = std::make_unique<TemplateWindows>();
    QPointer<MainController> self(this);
    m_templateWindows->onApply = [self] {
        if (self)
            self->applyGlobalTemplate();
    };
    // Only the first selected photo is read. No controller, sheet or selection gives nullopt.
    m_templateWindows->selectedPhotoValues = [self]() -> std::optional<TemplateModel::Values> {
        if (!self || !self->m_library)
            return std::nullopt;
        const QList<int> selected = self->selectedPhotos();
        if (selected.isEmpty())
            return std::nullopt;
        return IPTC::read(self->m_library->photos().at(selected.first()));
    };
    return *m_templateWindows;
}

void MainController::showTemplate()
{
    templateWindows().showGlobal();
}

void MainController::applyGlobalTemplate()
{
    const QList<int> photos = m_library ? opPhotos() : QList<int>{};
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    const MetadataTemplate global = MetadataTemplate::global();
    const QList<Variables::Context> contexts = this->contexts(photos);
    QHash<int, IPTC::Changes> changes;
    // Contexts are matched to photos by place in the list, so contexts() must return one for each
    // photo in the same order.
    for (qsizetype at = 0; at < photos.size(); ++at)
        changes.insert(photos.at(at), IPTC::typed(global.changes(contexts.at(at).iptc, &contexts.at(at))));
    // The changes are worked out beforehand and captured by value, so the writer does not depend
    // on the template or on this function's locals.
    m_library->writeMetadata(photos, [changes](int photo) { return changes.value(photo); },
                             bannerWhenWritten(std::nullopt));
    const CullChoice marks{global.rating, global.colorClass, global.tagged};
    if (!marks.isEmpty())
        m_library->update(photos, [marks](Photo &photo) { marks.applyTo(photo); });
}
