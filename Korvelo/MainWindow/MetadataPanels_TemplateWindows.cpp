#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/TemplateWindows.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include <QPointer>

#include <algorithm>

TemplateWindows &MainController::templateWindows()
{
    if (m_templateWindows)
        return *m_templateWindows;
    m_templateWindows = std::make_unique<TemplateWindows>();
    QPointer<MainController> self(this);
    m_templateWindows->onApply = [self] {
        if (self)
            self->applyTemplateToPhotos(MetadataTemplate::global(), std::nullopt);
    };
    m_templateWindows->selectedPhotoValues = [self]() -> std::optional<TemplateModel::Values> {
        return self ? self->firstSelectedMetadata() : std::nullopt;
    };
    return *m_templateWindows;
}

void MainController::showTemplate()
{
    templateWindows().showGlobal();
}

void MainController::showIngestTemplate(bool local)
{
    templateWindows().showIngest(local);
}

void MainController::showProjectTemplate(const Project &project)
{
    templateWindows().showProject(project.folder, project.name);
}

std::optional<IPTC::Values> MainController::firstSelectedMetadata()
{
    if (!m_library)
        return std::nullopt;
    const QList<int> action = actionPhotos();
    const std::optional<int> photo =
        action.isEmpty() ? currentPhotoIndex() : std::optional(*std::min_element(action.cbegin(), action.cend()));
    if (!photo)
        return std::nullopt;
    return m_library->readMetadata(*photo);
}
