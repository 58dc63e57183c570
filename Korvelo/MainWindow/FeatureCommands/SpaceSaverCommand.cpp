/*
 * Gathers JPEG paths from photos or folders and opens the Space Saver window over them. Both ways
 * end in batch, which takes the JPEGs, a count of the other files and a root folder, and refuses
 * an empty list. The drop panel skips that path. Both windows get the same kind of callback, which
 * rescans the sheet if the main window still exists.
 */
#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "KorveloCore/Photos/FileOps.h"

#include <QMainWindow>
#include <QSet>

#include <algorithm>

namespace {

const QSize spaceSaverWindowSize(600, 560);

} // namespace

SpaceSaverCommand::SpaceSaverCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SpaceSaverCommand::refuse(const QString &title, const QString &detail)
{
    m_neighbours.messages.runAlert(Alert{title, detail, {QStringLiteral("OK")}});
}

void SpaceSaverCommand::selected()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const QList<int> ids = library ? m_neighbours.targets.opPhotos() : QList<int>();
    if (ids.isEmpty()) {
        refuse(QStringLiteral("No photos selected"), QStringLiteral("Select the photos to make smaller first."));
        return;
    }
    // A set, so that a file shared by two photos counts once, both as a JPEG and in the total
    // below.
    QSet<QString> files;
    for (int id : ids)
        for (const QString &file : FileOps::companions(library->photos().at(id), FileOps::Pairing::both, false))
            files.insert(file);
    QStringList jpegs;
    for (const QString &file : std::as_const(files))
        if (SpaceSaver::isJPEG(file))
            jpegs.append(file);
    // The set has no fixed order; sorting gives the batch the same order on each call.
    std::sort(jpegs.begin(), jpegs.end());
    // Whatever isn't a JPEG is the remainder: with three files gathered and one JPEG among them,
    // batch gets 1 JPEG and 2 others.
    batch(jpegs, int(files.size() - jpegs.size()), SpaceSaverModel::commonFolder(jpegs));
}

void SpaceSaverCommand::folders(const std::optional<QStringList> &given, bool deep)
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    // A given list wins even when it is empty, which ends in the refusal below; only a missing one
    // falls back to the sheet's folders.
    const QStringList chosen = given ? *given : library ? library->folders() : QStringList();
    if (chosen.isEmpty()) {
        refuse(QStringLiteral("No folder open"), QStringLiteral("Open a folder first, or right-click one in the Navigator."));
        return;
    }
    QStringList jpegs;
    int others = 0;
    for (const QString &folder : chosen) {
        const SpaceSaver::Scan found = SpaceSaver::scan(folder, deep);
        others += found.others;
        jpegs.append(found.jpegs);
    }
    // A single folder is its own root; several need one worked out from them all.
    batch(SpaceSaver::eachOnce(jpegs), others, chosen.size() == 1 ? chosen.first() : SpaceSaverModel::rootOf(chosen, {}));
}

void SpaceSaverCommand::batch(const QStringList &jpegs, int others, const QString &root)
{
    if (jpegs.isEmpty()) {
        refuse(QStringLiteral("No JPEGs here"),
               QStringLiteral("Space Saver makes JPEGs smaller. RAW, TIFF, PNG and HEIC files are left alone."));
        return;
    }
    auto model = std::make_shared<SpaceSaverModel>(jpegs, others, root);
    QWidget *host = m_neighbours.window.keyWindow();
    Sheet::present(host, QStringLiteral("Space Saver"), spaceSaverWindowSize, false, [model, changed = rescan()](Sheet::Close close) {
        return new SpaceSaverView(model, std::move(close), changed, QStringLiteral("Done"));
    });
}

void SpaceSaverCommand::dropper()
{
    SpaceSaverDropperPanel::show(rescan());
}

std::function<void()> SpaceSaverCommand::rescan()
{
    // A run can finish after the main window has closed, so the neighbours are tested when the
    // callback runs, not when it is made.
    return [live = LiveNeighbours(m_neighbours)] {
        if (live)
            live->loading.rescan(std::nullopt);
    };
}
