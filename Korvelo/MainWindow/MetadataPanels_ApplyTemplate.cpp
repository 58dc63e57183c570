/*
 * Applies a metadata template to photos, or to the Info window's form when that window is active.
 * For photos, the run reserves its sequence numbers, waits for queued writes, works out each
 * photo's changes through templateChanges(), and hands them over in one write before setting the
 * marks. The order matters: the changes depend on both the reserved numbers and the values already
 * held.
 */
#include "Korvelo/MainWindow/MetadataPanels.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MetadataWindows/CullChoice.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QPointer>

void MetadataPanels::applyTemplateToPhotos(const MetadataTemplate &metadataTemplate,
                                           const std::optional<QList<int>> &ids)
{
    if (!m_sheet.library())
        return;
    const QList<int> photos = ids ? *ids : m_targets.opPhotos();
    if (photos.isEmpty()) {
        Beep::sound();
        m_messages.showBanner(QStringLiteral("Select the photos to apply the template to."), false, false);
        return;
    }
    // This check and the one above come before any number is taken, so a run that stops here uses
    // none up.
    if (metadataTemplate.isEmpty()) {
        m_messages.showBanner(QStringLiteral("The Metadata Template has no ticked fields."), false, false);
        return;
    }
    // Every photo takes a number when the fields use one, so the run's numbers are taken
    // in one step: an ingest numbering its copies meanwhile gets the ones after them.
    SequenceNumber seq =
        metadataTemplate.usesSequence() ? SequenceNumber::take(photos.size()) : SequenceNumber::current();
    QHash<int, IPTC::Changes> changes;
    // The existing values are read below, so writes still queued have to land first or the changes
    // would be worked out from older ones.
    m_sheet.library()->waitForWrites();
    for (int photo : photos) {
        Variables::Context context = SheetTargets::photoContext(*m_sheet.library(), photo);
        // A copy, because the context holding these values is moved away in the call that also
        // needs them.
        const IPTC::Values existing = context.iptc;
        changes.insert(photo, IPTC::typed(templateChanges(metadataTemplate, existing, std::move(context), seq)));
    }
    QPointer<MetadataPanels> self(this);
    const QString banner =
        QStringLiteral("Template applied to ") + FolderChanges::counted(photos.size(), QStringLiteral("photo"));
    auto report = [self, banner](const QStringList &failures) {
        if (self)
            self->m_batches.reportBatch(failures, QStringLiteral("The template couldn't be saved to some photos"), banner);
    };
    m_sheet.library()->writeMetadata(photos, [changes](int photo) { return changes.value(photo); }, report);
    // Rating, colour class and tag are not among the field changes, so they go through update(),
    // and only when the template sets one.
    const CullChoice marks{metadataTemplate.rating, metadataTemplate.colorClass, metadataTemplate.tagged};
    if (!marks.isEmpty())
        m_sheet.library()->update(photos, [marks](Photo &photo) { marks.applyTo(photo); });
}

void MetadataPanels::applyTemplateKey()
{
    InfoModel *info = shownInfoModel();
    // Being visible is not enough here, unlike in addKeywords(): with the Info window open behind
    // the sheet, the template goes to the operation photos.
    if (info && m_infoWindow->isActiveWindow())
        info->fillFromTemplate();
    else
        applyTemplateToPhotos(MetadataTemplate::global(), std::nullopt);
}

QMap<QString, std::optional<QString>> MetadataPanels::templateChanges(const MetadataTemplate &metadataTemplate,
                                                                      const IPTC::Values &existing,
                                                                      Variables::Context context, SequenceNumber &seq)
{
    // The number advances once per call, not once per field, so all fields of a photo share it:
    // starting at 7, three photos get 7, 8 and 9.
    if (metadataTemplate.usesSequence()) {
        context.seqn = seq.text();
        seq.advance();
    }
    return metadataTemplate.changes(existing, &context);
}
