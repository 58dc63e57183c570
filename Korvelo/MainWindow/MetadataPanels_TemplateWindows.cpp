/*
 * Opens the windows for the global, ingest and project metadata templates through one
 * TemplateWindows object, made at the first request and kept for the later ones. That object calls
 * back into the panels for two things: applying the global template to photos, and reading the
 * metadata of a selected photo.
 */
#include "Korvelo/MainWindow/MetadataPanels.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MetadataWindows/Templates/TemplateWindows.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/Project.h"

#include <QPointer>

#include <algorithm>

TemplateWindows &MetadataPanels::templateWindows()
{
    if (m_templateWindows)
        return *m_templateWindows;
    m_templateWindows = std::make_unique<TemplateWindows>();
    // The callbacks are stored beyond this call, so they hold a guarded pointer that turns null
    // once the panels are destroyed.
    QPointer<MetadataPanels> self(this);
    m_templateWindows->onApply = [self] {
        if (self)
            self->applyTemplateToPhotos(MetadataTemplate::global(), std::nullopt);
    };
    m_templateWindows->selectedPhotoValues = [self]() -> std::optional<TemplateModel::Values> {
        return self ? self->firstSelectedMetadata() : std::nullopt;
    };
    return *m_templateWindows;
}

void MetadataPanels::showTemplate()
{
    templateWindows().showGlobal();
}

void MetadataPanels::showIngestTemplate(bool local)
{
    templateWindows().showIngest(local);
}

void MetadataPanels::showProjectTemplate(const Project &project)
{
    templateWindows().showProject(project.folder, project.name);
}

std::optional<IPTC::Values> MetadataPanels::firstSelectedMetadata()
{
    if (!m_sheet.library())
        return std::nullopt;
    const QList<int> action = m_selection.actionPhotos();
    // The lowest index wins whatever the list's order: 7, 3, 5 reads photo 3. The empty check must
    // come first, since min_element on an empty list gives an end iterator that cannot be
    // dereferenced.
    const std::optional<int> photo =
        action.isEmpty() ? m_sheet.currentPhotoIndex() : std::optional(*std::min_element(action.cbegin(), action.cend()));
    if (!photo)
        return std::nullopt;
    return m_sheet.library()->readMetadata(*photo);
}
