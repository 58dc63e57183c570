// The open tabs saved at quit and reopened at the next launch.
#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/PhotoPaths.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Platform/Settings/Defaults.h"

#include <QFileInfo>
#include <QMainWindow>

namespace {

// Stores the tabs that have a library as three settings that belong together: folder lists,
// selected photo paths and the index of the shown tab. saveSession() fills the two lists in step,
// so the same index in both describes the same tab. restoreSession() opens the entries one at a
// time and puts each selection back right after its tab opens, because restoreSelection() works on
// the current tab. Closing the window saves all this before it waits for the libraries' queued
// writes.
const QString tabsKey = QStringLiteral("sessionTabs");
const QString currentKey = QStringLiteral("sessionCurrentTab");
// One list of photo paths for each entry of the saved tabs, in their order.
const QString selectionsKey = QStringLiteral("sessionSelections");
const QString frameKey = QStringLiteral("KorveloMain");
const QString subfoldersMark = QStringLiteral("+sub ");

QString entryOf(const Library &library)
{
    // Folders are joined by line breaks, with the mark in front once for the whole entry: a
    // recursive sheet of /a and /b becomes "+sub /a", a line break, "/b".
    return (library.isRecursive() ? subfoldersMark : QString()) + library.folders().join(QLatin1Char('\n'));
}

} // namespace

void SheetTabs::saveSession()
{
    if (!maySaveSession())
        return;
    // The shown tab's selection lives in its grid until the tab is left.
    saveTabState();
    QStringList entries;
    QVariantList selections;
    // The shown tab's place among the saved entries, not among all tabs: untitled tabs
    // are not saved, and counting them would bring the session back on another sheet.
    int shown = -1;
    for (int index = 0; index < m_tabs.size(); ++index) {
        if (!m_tabs[index]->library)
            continue;
        // Taken before the append, so the size is the index this tab's entry is about to get: with
        // an untitled tab, A and B open and B shown, it is 1. If the untitled tab is shown, -1
        // stays and matches no entry on restoring.
        if (index == m_currentTab)
            shown = int(entries.size());
        const SheetTab &tab = *m_tabs[index];
        entries.append(entryOf(*tab.library));
        const QSet<QString> selected = PhotoPaths::pathsOf(*tab.library, tab.selected);
        selections.append(QStringList(selected.cbegin(), selected.cend()));
    }
    Defaults::standard().setValue(tabsKey, entries);
    Defaults::standard().setValue(selectionsKey, selections);
    Defaults::standard().setValue(currentKey, shown);
}

bool SheetTabs::restoreSession()
{
    const QStringList entries = Defaults::standard().stringListValue(tabsKey).value_or(QStringList());
    const qint64 shown = Defaults::standard().integerValue(currentKey).value_or(0);
    const QVariantList selections = Defaults::standard().arrayValue(selectionsKey).value_or(QVariantList());
    std::shared_ptr<SheetTab> shownTab;
    bool opened = false;
    for (qsizetype entry = 0; entry < entries.size(); ++entry) {
        QString text = entries[entry];
        const bool recursive = text.startsWith(subfoldersMark);
        if (recursive)
            text.remove(0, subfoldersMark.size());
        QStringList folders;
        for (const QString &path : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (QFileInfo::exists(path))
                folders.append(path);
        // A skipped entry still counts in `entry`, which keeps the selections and the shown index
        // aligned: if entry 0 is gone and 1 was shown, the first tab opened here is the shown one.
        if (folders.isEmpty())
            continue;
        open(folders, false, true, recursive, false);
        opened = true;
        if (entry < selections.size())
            restoreSelection(selections[entry].toStringList());
        if (entry == shown && m_currentTab >= 0 && m_currentTab < m_tabs.size())
            shownTab = m_tabs[m_currentTab];
    }
    if (!opened)
        return false;
    // The tab was remembered by pointer, so it is looked up again for its present index.
    if (const qsizetype index = m_tabs.indexOf(shownTab); shownTab && index >= 0)
        selectTab(int(index));
    return true;
}

void SheetTabs::restoreSelection(const QStringList &paths)
{
    if (m_currentTab < 0 || m_currentTab >= m_tabs.size() || !m_sheet.library())
        return;
    SheetTab &tab = *m_tabs[m_currentTab];
    tab.selected = PhotoPaths::indicesOf(*tab.library, QSet<QString>(paths.cbegin(), paths.cend()));
    m_showing.restorePlace(tab);
}

void SheetTabs::windowWillClose()
{
    Defaults::standard().setValue(frameKey, m_window.window()->saveGeometry());
    saveSession();
    for (const std::shared_ptr<SheetTab> &tab : std::as_const(m_tabs))
        if (tab->library)
            tab->library->waitForWrites();
}

bool SheetTabs::maySaveSession() const
{
    // With no tab open and nothing settled yet, saving would overwrite the stored session with
    // empty lists.
    return !m_window.selfTestRun() && (m_sessionSettled || !m_tabs.isEmpty());
}
