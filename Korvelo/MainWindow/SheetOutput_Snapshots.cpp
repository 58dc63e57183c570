#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/InfoModel.h"

#include <QFileInfo>

void MainController::takeSnapshot()
{
    if (!m_library)
        return;
    const QList<int> photos = opPhotos();
    if (photos.isEmpty())
        return;
    InfoModel::clipboard() = m_library->readMetadata(photos.first());
    showBanner(QStringLiteral("Metadata snapshot taken from ") + m_library->photos().at(photos.first()).name(), true,
               false);
}

void MainController::pasteSnapshot()
{
    const std::optional<IPTC::Values> &snapshot = InfoModel::clipboard();
    if (!m_library || !snapshot || snapshot->isEmpty()) {
        showBanner(QStringLiteral("Take a metadata snapshot first (Ctrl+Alt+C)."), false, false);
        return;
    }
    const QList<int> photos = opPhotos();
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    IPTC::Changes changes;
    for (auto field = snapshot->cbegin(); field != snapshot->cend(); ++field)
        changes.insert(field.key(), IPTC::Value(field.value()));
    const QString banner =
        QStringLiteral("Snapshot pasted onto %1 photo%2").arg(photos.size()).arg(photos.size() == 1 ? "" : "s");
    m_library->writeMetadata(photos, [changes](int) { return changes; }, bannerWhenWritten(banner));
}
