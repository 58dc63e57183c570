/*
 * Copies one photo's metadata and writes it onto other photos through the optional that
 * InfoModel::clipboard() returns. The take step fills it from the first target photo; the paste
 * step reads it, turns its fields into changes and hands them to the library, so a paste needs a
 * non-empty snapshot taken beforehand.
 */
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"

#include <QFileInfo>

void SheetOutput::takeSnapshot()
{
    if (!m_sheet.library())
        return;
    const QList<int> photos = m_targets.opPhotos();
    if (photos.isEmpty())
        return;
    InfoModel::clipboard() = m_sheet.library()->readMetadata(photos.first());
    m_messages.showBanner(QStringLiteral("Metadata snapshot taken from ") + m_sheet.library()->photos().at(photos.first()).name(),
                          true, false);
}

void SheetOutput::pasteSnapshot()
{
    const std::optional<IPTC::Values> &snapshot = InfoModel::clipboard();
    if (!m_sheet.library() || !snapshot || snapshot->isEmpty()) {
        m_messages.showBanner(QStringLiteral("Take a metadata snapshot first (Ctrl+Alt+C)."), false, false);
        return;
    }
    const QList<int> photos = m_targets.opPhotos();
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    IPTC::Changes changes;
    // Changes are built from the fields the snapshot holds; a field missing from it gets no entry
    // here.
    for (auto field = snapshot->cbegin(); field != snapshot->cend(); ++field)
        changes.insert(field.key(), IPTC::Value(field.value()));
    const QString banner =
        QStringLiteral("Snapshot pasted onto %1 photo%2").arg(photos.size()).arg(photos.size() == 1 ? "" : "s");
    // The lambda ignores its photo argument, so each target gets the same changes, and it keeps
    // its own copy of them.
    m_sheet.library()->writeMetadata(photos, [changes](int) { return changes; }, m_messages.bannerWhenWritten(banner));
}
