#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/InfoModel.h"

#include <QFileInfo>

void SheetOutput::takeSnapshot()
{
    if (!m_main.library())
        return;
    const QList<int> photos = m_main.sheetTargets().opPhotos();
    if (photos.isEmpty())
        return;
    InfoModel::clipboard() = m_main.library()->readMetadata(photos.first());
    m_main.windowMessages().showBanner(QStringLiteral("Metadata snapshot taken from ") + m_main.library()->photos().at(photos.first()).name(),
                      true, false);
}

void SheetOutput::pasteSnapshot()
{
    const std::optional<IPTC::Values> &snapshot = InfoModel::clipboard();
    if (!m_main.library() || !snapshot || snapshot->isEmpty()) {
        m_main.windowMessages().showBanner(QStringLiteral("Take a metadata snapshot first (Ctrl+Alt+C)."), false, false);
        return;
    }
    const QList<int> photos = m_main.sheetTargets().opPhotos();
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    IPTC::Changes changes;
    for (auto field = snapshot->cbegin(); field != snapshot->cend(); ++field)
        changes.insert(field.key(), IPTC::Value(field.value()));
    const QString banner =
        QStringLiteral("Snapshot pasted onto %1 photo%2").arg(photos.size()).arg(photos.size() == 1 ? "" : "s");
    m_main.library()->writeMetadata(photos, [changes](int) { return changes; }, m_main.windowMessages().bannerWhenWritten(banner));
}
