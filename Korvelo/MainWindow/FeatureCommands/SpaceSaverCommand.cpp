#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "KorveloCore/Photos/FileOps.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

const QSize spaceSaverWindowSize(600, 560);

} // namespace

SpaceSaverCommand::SpaceSaverCommand(MainController &main)
    : m_main(main)
{
}

void SpaceSaverCommand::refuse(const QString &title, const QString &detail)
{
    m_main.windowMessages().runAlert(Alert{title, detail, {QStringLiteral("OK")}});
}

void SpaceSaverCommand::selected()
{
    const std::shared_ptr<Library> library = m_main.library();
    const QList<int> ids = library ? m_main.sheetTargets().opPhotos() : QList<int>();
    if (ids.isEmpty()) {
        refuse(QStringLiteral("No photos selected"), QStringLiteral("Select the photos to make smaller first."));
        return;
    }
    QSet<QString> files;
    for (int id : ids)
        for (const QString &file : FileOps::companions(library->photos().at(id), FileOps::Pairing::both, false))
            files.insert(file);
    QStringList jpegs;
    for (const QString &file : std::as_const(files))
        if (SpaceSaver::isJPEG(file))
            jpegs.append(file);
    std::sort(jpegs.begin(), jpegs.end());
    batch(jpegs, int(files.size() - jpegs.size()), SpaceSaverModel::commonFolder(jpegs));
}

void SpaceSaverCommand::folders(const std::optional<QStringList> &given, bool deep)
{
    const std::shared_ptr<Library> library = m_main.library();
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
    QWidget *host = m_main.cullKeys().previewKey() ? static_cast<QWidget *>(m_main.preview()) : m_main.window();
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
    return [main = QPointer<MainController>(&m_main)] {
        if (main)
            main->sheetTabs().rescan(std::nullopt);
    };
}
