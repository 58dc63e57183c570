#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Shell/CardFolders.h"
#include "KorveloCore/Ingest/Cards/CardMountAction.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"

void AppDelegate::cardMounted(const QString &mountPoint)
{
    const std::optional<QString> base = CardScanner::cardBase(mountPoint);
    if (!base)
        return; // backup and project drives: their own observer picks them up
    if (const std::optional<Project> project = projectViewShowing ? projectViewShowing() : std::nullopt) {
        ProjectStore::setCurrent(project);
        if (showIngest)
            showIngest({{}, project, false, false});
        return;
    }
    const CardMountAction action = CardMountActions::stored();
    if (action == CardMountAction::nothing)
        return;
    if (action == CardMountAction::ingest) {
        if (showIngest)
            showIngest({{}, std::nullopt, false, true});
        return;
    }
    bringForward();
    const CardFolders::Opening opening = CardFolders::opening(*base, action);
    // The first folder fills an untitled tab; each further one has a tab of its own.
    for (const QString &folder : opening.folders)
        m_main.sheetTabs().open({folder}, false, !m_main.sheetTabs().currentTabIsUntitled(), opening.recursive, false);
}
