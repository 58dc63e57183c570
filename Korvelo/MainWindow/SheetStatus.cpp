// The status line below the sheet: what is selected and how big it is, what shows of how
// much, whether a filter hides photos, the folder's other files and a lone photo's path;
// and the refresh of one photo's cell.
#include "Korvelo/MainWindow/SheetStatus.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/BackupStatusLine.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/Seams/Sheet/ProjectViewShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferencePicture.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Window/WindowViews.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Platform/Text/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

const QString separator = QStringLiteral("  \u00B7  ");

// Shortens a path in the home folder: with home "/home/user", "/home/user/a.jpg" becomes "~/a.jpg"
// and home itself becomes "~". The test includes the slash so that "/home/user2" is left as it is.
QString tildePath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

// What the selected cells are: "top of a stack of 5 and unstacked", "tops of 2 stacks";
// empty without a selected stack. `groupSizes` are the member counts of the selected
// cells while stacks show.
QString stackText(const QList<qsizetype> &groupSizes)
{
    // A size above 1 is a stack. Sizes 5, 1, 1 give one stack and two unstacked, hence "top of a
    // stack of 5 and unstacked".
    const auto stacks = std::count_if(groupSizes.cbegin(), groupSizes.cend(), [](qsizetype size) { return size > 1; });
    const qsizetype unstacked = groupSizes.size() - stacks;
    if (stacks == 1) {
        // The result can be dereferenced without an end check because the count above found
        // exactly one match.
        const qsizetype size = *std::find_if(groupSizes.cbegin(), groupSizes.cend(), [](qsizetype s) { return s > 1; });
        return QStringLiteral("top of a stack of ") + QString::number(size)
               + (unstacked >= 1 ? QStringLiteral(" and unstacked") : QString());
    }
    if (stacks > 1)
        return QStringLiteral("tops of ") + QString::number(stacks)
               + (unstacked == 0 ? QStringLiteral(" stacks") : QStringLiteral(" stacks and unstacked"));
    return {};
}

} // namespace

SheetStatus::SheetStatus(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

// Passing true ends in an empty m_said, so this also clears a message left by an earlier search.
void SheetStatus::updateStatus()
{
    updateStatusAfterSearch(true);
}

void SheetStatus::updateStatusAfterSearch(bool found)
{
    updateStatusSaying(found ? QString() : QStringLiteral("No photos match"));
}

// Stores the message and notifies the listeners; the line itself is built in refreshStatus(). The
// message stays in m_said, and so in each later refresh, until the next update call replaces it.
void SheetStatus::updateStatusSaying(const QString &said)
{
    m_said = said;
    if (onStatusChanged)
        onStatusChanged();
    // Reports the first target photo alone. Without a library or a target the callback isn't
    // called.
    if (onCredentialsPhoto && m_neighbours.sheet.library())
        if (const QList<int> photos = m_neighbours.targets.opPhotos(); !photos.isEmpty())
            onCredentialsPhoto(m_neighbours.sheet.library()->photos().at(photos.first()).url());
}

QString SheetStatus::photoCount(qsizetype count)
{
    return GroupedNumber::text(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

// Pushes a freshly built line into the status bar. Building it can also start the count of other
// files, whose callback comes back here to show the number.
void SheetStatus::refreshStatus()
{
    m_neighbours.backup->refreshBackupStatus();
    const QString line = statusLine();
    const std::shared_ptr<Library> &library = m_neighbours.sheet.library();
    m_neighbours.views.views().statusBar->showAll()->setVisible(library && library->filter().narrows());
    m_neighbours.views.views().statusBar->text()->setText(line);
    m_neighbours.views.views().statusBar->text()->setToolTip(line);
    // Comes after the button's visibility and the text are set, so the layout works from both new
    // states.
    m_neighbours.views.views().statusBar->relayout();
    highlightLonePhotosFolder();
}

// Acts when exactly one photo is the target; with none or several, the navigator is not touched.
void SheetStatus::highlightLonePhotosFolder()
{
    Sidebar *navigator = m_neighbours.views.views().navigator;
    if (!navigator || !m_neighbours.sheet.library())
        return;
    if (const QList<int> action = m_neighbours.cells.actionPhotos(); action.size() == 1)
        navigator->highlightFolder(QFileInfo(m_neighbours.sheet.library()->photos().at(action.first()).url()).path());
}

// Collects the parts that apply, in display order, and joins them at the end, so a part left out
// leaves no stray separator.
QString SheetStatus::statusLine()
{
    if (!m_neighbours.sheet.library()) {
        const std::optional<Project> project = m_neighbours.project->projectViewShowing();
        return project ? project->name + QStringLiteral(" \u00B7 choose a folder to open, or put a card in")
                       : QStringLiteral("No folder open");
    }
    const Library &library = *m_neighbours.sheet.library();
    const PhotoGroups &groups = library.groups();
    const bool stacks = m_neighbours.cells.isStacked();
    QStringList parts;
    if (!m_said.isEmpty())
        parts.append(m_said);

    const QList<int> action = m_neighbours.cells.actionPhotos();
    if (action.isEmpty()) {
        parts.append(QStringLiteral("Nothing selected"));
    } else {
        // Photos whose info is absent add nothing, so the total can be lower than the real size.
        qint64 bytes = 0;
        for (int photo : action)
            if (const std::optional<PhotoInfo> &info = library.infos().at(photo))
                bytes += info->fileSize;
        // Stays empty while stacks are off, which makes stackText() return nothing. Cell numbers
        // outside the groups are skipped.
        QList<qsizetype> groupSizes;
        if (stacks)
            for (int cell : m_neighbours.grid.grid()->selectedItems())
                if (cell >= 0 && cell < groups.size())
                    groupSizes.append(qsizetype(groups.at(cell).size()));
        // With stacks this counts selected cells, not photos, while the bytes above are summed
        // over the action photos.
        const qsizetype selected = stacks ? groupSizes.size() : action.size();
        const QString stack = stackText(groupSizes);
        // Megabytes here are 1,048,576 bytes: 5,242,880 bytes read "5.0 MB".
        parts.append(GroupedNumber::text(selected) + QStringLiteral(" selected (") + (stack.isEmpty() ? QString() : stack + QStringLiteral(", "))
                     + NumberText::fixed(double(bytes) / 1048576.0, 1) + QStringLiteral(" MB)"));
    }

    // Adds up group members, so a stack counts with all its photos. Groups of 5, 1 and 1 in a
    // library of 10 read "3 showing (some in stacks) from 7 of 10 photos".
    qsizetype showing = 0;
    for (qsizetype cell = 0; cell < groups.size(); ++cell)
        showing += qsizetype(groups.at(cell).size());
    const qsizetype all = library.photos().size();
    if (!stacks)
        parts.append(showing == all ? QStringLiteral("All ") + photoCount(showing) + QStringLiteral(" showing")
                                    : QStringLiteral("Showing ") + GroupedNumber::text(showing) + QStringLiteral(" of ") + photoCount(all));
    else
        parts.append(GroupedNumber::text(groups.size()) + QStringLiteral(" showing (some in stacks) from ")
                     + (showing == all ? photoCount(showing) : GroupedNumber::text(showing) + QStringLiteral(" of ") + photoCount(all)));

    if (library.filter().narrows())
        parts.append(library.isStacked() && !library.stackWhileFiltering() ? QStringLiteral("Filtered, shown one by one") : QStringLiteral("Filtered"));

    // No value means not counted yet; a count of zero adds no part to the line.
    if (const std::optional<int> others = library.otherFiles()) {
        if (*others > 0)
            parts.append(GroupedNumber::text(*others) + (*others == 1 ? QStringLiteral(" other file") : QStringLiteral(" other files"))
                         + QStringLiteral(" in the folder"));
    } else {
        // The count arrives later for this sheet alone; a replaced sheet's count is dropped.
        m_neighbours.sheet.library()->onOtherFilesCounted = [self = QPointer(this),
                                                             weak = std::weak_ptr<Library>(m_neighbours.sheet.library())] {
            // The library stores this callback, so it captures the library weakly; a shared
            // pointer would make the library keep itself alive.
            if (self && self->m_neighbours.sheet.isCurrent(weak))
                self->refreshStatus();
        };
        // Started after the callback is in place, so the result has somewhere to go.
        m_neighbours.sheet.library()->countOtherFiles();
    }

    if (action.size() == 1)
        parts.append(tildePath(library.photos().at(action.first()).url()));
    return parts.join(separator);
}

// Takes a photo's index in the library and finds the grid cell that shows it, since with stacks
// the two numbers differ.
void SheetStatus::photoChanged(int index)
{
    if (!m_neighbours.sheet.library() || index < 0 || index >= m_neighbours.sheet.library()->photos().size())
        return;
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    // The lookup goes by file URL and gives -1 for a photo without an entry.
    int position = m_neighbours.place.visiblePositions().value(m_neighbours.sheet.library()->photos().at(index).url(), -1);
    // Falls back to searching the groups for the index. With groups {4} and {5, 6, 7}, photo 6 is
    // found in cell 1.
    if (position < 0 || position >= groups.size()) {
        position = -1;
        for (qsizetype cell = 0; cell < groups.size() && position < 0; ++cell)
            if (std::ranges::find(groups.at(cell), index) != groups.at(cell).end())
                position = int(cell);
        // A photo in no group has no cell, so the loupe and the reference are left alone as well.
        if (position < 0)
            return;
    }
    // A change inside a stack redraws the stack's cell with its top photo; the cell's
    // fields all come from fillCell() as it repaints, so the repaint is the refresh.
    m_neighbours.grid.grid()->reloadItems({position});
    if (m_neighbours.place.mode() != SheetPlace::Mode::loupe)
        return;
    // Compares cells, so a change to any member of the stack at the current position refreshes the
    // loupe; the reference below is matched by photo index instead.
    if (position == m_neighbours.place.position())
        m_neighbours.loupe->refreshLoupe();
    if (m_neighbours.reference->referencePhoto() == index)
        m_neighbours.reference->refreshReference();
}
