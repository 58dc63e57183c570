// Moving through the sheet from the preview window: its film strip, the arrows and wheel,
// stack members, and the ring of neighbours whose loupe pictures are kept loaded.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StackRatings.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusLine.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"

#include <QFileInfo>

namespace {

// Members of a stack read ahead while cycling through it.
constexpr int cycleAhead = 10;
// Positions kept on both sides of the current one, then further on ahead only.
constexpr int nearBoth = 3;
// The far part starts where the near one ends: at position 20 moving forward, 17 to 19 and 21 to
// 23 are near, and 24 to 28 follow.
constexpr int farAhead = 8;

// Read in stepTarget, where a setting that was never stored counts as off.
const QString wrapAroundKey = QStringLiteral("wrapAround");

// In C++ the remainder takes the sign of the dividend, so count is added before the second one:
// wrapped(-1, 5) goes -1, 4, 4. `count` must be above zero.
int wrapped(int value, int count)
{
    return ((value % count) + count) % count;
}

} // namespace

// Turns the target into a distance, since step counts sheet positions. In a strip holding
// positions 2, 7 and 9, one step on from 7 becomes step(2).
void PreviewWiring::stepInPreview(int delta)
{
    if (const std::optional<int> target = stepTarget(delta))
        step(*target - m_sheet.place().position());
}

// The sheet position a step leads to, none when it leads nowhere. stepInPreview and whyNoStep both
// ask here, so the buttons' reasons agree with what a step would do.
std::optional<int> PreviewWiring::stepTarget(int delta) const
{
    const int position = m_sheet.place().position();
    const int index = int(m_stripPositions.indexOf(position));
    // The current photo may be missing from a strip that lists only selected ones; the step then
    // goes through the whole sheet, without wrapping.
    if (m_stripPositions.isEmpty() || index < 0) {
        const int target = position + delta;
        return target >= 0 && target < m_cells.numberOfItems() ? std::optional(target) : std::nullopt;
    }
    const int count = int(m_stripPositions.size());
    int target = index + delta;
    // From the last row of three, one step on gives 3, which wraps to row 0; without the setting
    // there is no target.
    if (target < 0 || target >= count) {
        if (!Defaults::standard().boolValue(wrapAroundKey).value_or(false))
            return std::nullopt;
        target = wrapped(target, count);
    }
    // Wrapping round a strip of one photo comes back to it.
    return target == index ? std::nullopt : std::optional(m_stripPositions.at(target));
}

std::optional<QString> PreviewWiring::whyNoStep(int delta) const
{
    if (stepTarget(delta))
        return std::nullopt;
    // Tested before the ends, because turning wrap-around on would not help a strip of one:
    // stepTarget refuses to come back to the same row.
    if (m_cells.numberOfItems() <= 1 || m_stripPositions.size() == 1)
        return QStringLiteral("This is the only photo in the film strip.");
    return delta < 0 ? QStringLiteral("This is the first photo: turn on Wrap-around in Settings › Contact Sheet "
                                      "to go on to the last.")
                     : QStringLiteral("This is the last photo: turn on Wrap-around in Settings › Contact Sheet "
                                      "to go on to the first.");
}

void PreviewWiring::refreshToolReasons()
{
    PreviewWindow *window = m_sheet.previewIfMade();
    if (!window)
        return;
    Unavailable::mark(*window->toolbar()->previous(), whyNoStep(-1));
    Unavailable::mark(*window->toolbar()->next(), whyNoStep(1));
    Unavailable::mark(*window->toolbar()->swap(), m_later.reference->whyNoSwap());
}

// `row` counts within the strip and is turned into a sheet position through m_stripPositions; the
// two differ once the strip is filtered.
void PreviewWiring::jumpToStripRow(int row)
{
    if (row < 0 || row >= m_stripPositions.size())
        return;
    const int target = m_stripPositions.at(row);
    // Called ahead of jumpTo, which enters the group at the target.
    m_sheet.place().headFor(target);
    jumpTo(target);
}

// Does the checks jumpTo leaves out, and notes the jump with the pace before making it.
void PreviewWiring::jumpInPreview(int position)
{
    if (!m_sheet.library() || position < 0 || position >= m_cells.numberOfItems())
        return;
    m_pace.noteJumpTo(position);
    jumpTo(position);
}

// Expects a library and a position within the sheet; its callers check. Entering the group comes
// first, so that moveKeepingZoom works on the new photo.
void PreviewWiring::jumpTo(int position)
{
    m_sheet.library()->browsing();
    m_sheet.place().enterGroup(position);
    m_later.zoom->moveKeepingZoom();
}

// Moves within the stack at the current position; a member outside the stack is ignored.
void PreviewWiring::selectInStack(int member)
{
    if (!m_sheet.library() || m_sheet.place().position() < 0 || m_sheet.place().position() >= m_cells.numberOfItems())
        return;
    const qsizetype count = qsizetype(m_sheet.library()->groups().at(m_sheet.place().position()).size());
    if (member < 0 || member >= count)
        return;
    // The direction comes from comparing the members: from 3 to 1 is -1, from 1 to 3 is 1, and the
    // same member again counts as 1.
    m_sheet.place().cycleTo(member, member < m_sheet.place().member() ? -1 : 1);
    m_later.zoom->moveKeepingZoom();
}

void PreviewWiring::previewSelect()
{
    setShownPhotoSelected(true);
}

void PreviewWiring::previewDeselect()
{
    setShownPhotoSelected(false);
}

void PreviewWiring::setShownPhotoSelected(bool on)
{
    const int position = m_sheet.place().position();
    if (!m_sheet.grid() || !m_sheet.library() || position < 0 || position >= m_cells.numberOfItems())
        return;
    const QList<int> items = m_sheet.grid()->selectedItems();
    QSet<int> selected(items.cbegin(), items.cend());
    // Noted before the set changes, so that the message can tell a real change from a repeat.
    const bool was = selected.contains(position);
    if (on)
        selected.insert(position);
    else
        selected.remove(position);
    m_sheet.grid()->setSelection(selected);
    m_status.updateStatus();
    // A strip of selected photos alone gains or loses this one. After deselecting, the current
    // position may no longer be in it, a case stepTarget and rebuildStrip allow for.
    rebuildStrip();
    const QString change = on == was ? (on ? QStringLiteral("is selected already") : QStringLiteral("isn't selected"))
                                     : (on ? QStringLiteral("selected") : QStringLiteral("deselected"));
    m_sheet.preview()->flash(QStringLiteral("%1 %2 · %3 selected").arg(stripItem(position).name, change).arg(selected.size()));
}

void PreviewWiring::showStripSelectedOnly(bool selectedOnly)
{
    // With nothing selected the strip keeps every photo, which alone would look like nothing happened.
    const bool noneSelected = !m_sheet.grid() || m_sheet.grid()->selectedItems().isEmpty();
    // Stays set even when nothing is selected, so the strip narrows at the next rebuild after a
    // photo is selected.
    m_stripSelectedOnly = selectedOnly;
    rebuildStrip();
    refreshLoupe();
    if (selectedOnly && noneSelected)
        m_sheet.preview()->flash(QStringLiteral("No photos are selected: the film strip shows them all."));
}

// Fills m_stripPositions and the strip's items in the same order, so that a row means the same
// photo in both; jumpToStripRow and stepTarget rely on that.
void PreviewWiring::rebuildStrip()
{
    PreviewStrip *strip = m_sheet.preview()->strip();
    // Cleared before the library is looked at, so that no rows of an earlier sheet are left behind
    // without one.
    m_stripPositions.clear();
    if (!m_sheet.library()) {
        strip->setItems({});
        return;
    }
    const QList<int> selected = m_sheet.grid() ? m_sheet.grid()->selectedItems() : QList<int>();
    const int count = m_cells.numberOfItems();
    if (m_stripSelectedOnly && !selected.isEmpty()) {
        // Selected positions past the end of the sheet are dropped, as stripItem would look them
        // up out of range.
        for (const int position : selected)
            if (position < count)
                m_stripPositions.append(position);
    } else {
        for (int position = 0; position < count; ++position)
            m_stripPositions.append(position);
    }
    QList<PreviewStrip::Item> items;
    items.reserve(m_stripPositions.size());
    for (const int position : std::as_const(m_stripPositions))
        items.append(stripItem(position));
    strip->setItems(items);
    // A current position that isn't in the strip gives -1, which becomes row 0.
    strip->setCurrent(std::max(0, int(m_stripPositions.indexOf(m_sheet.place().position()))));
    // Last, because the reasons are worked out from the positions just rebuilt.
    refreshToolReasons();
}

// A position reaches its photo in two steps: with visible photos 4, 7 and 9, position 1 is photo
// 7. The stack and its inside rating are looked up by position, not by photo index.
PreviewStrip::Item PreviewWiring::stripItem(int position) const
{
    const Photo &photo = m_sheet.library()->photos().at(m_sheet.library()->visible().at(position));
    PreviewStrip::Item item;
    item.url = photo.url();
    item.name = QFileInfo(photo.url()).fileName();
    item.rating = int(photo.rating());
    item.colorClass = int(photo.colorClass());
    item.tagged = photo.isTagged();
    item.stackCount = int(m_sheet.library()->groups().at(position).size());
    item.insideRating = m_ratings.insideRating(position);
    return item;
}

// Photo indices to keep loaded, the current one first and the rest roughly in the order they are
// likely to be wanted.
QList<int> PreviewWiring::ringPhotos() const
{
    if (!m_sheet.library() || m_sheet.place().position() < 0 || m_sheet.place().position() >= m_cells.numberOfItems())
        return {};
    const PhotoGroups &groups = m_sheet.library()->groups();
    const std::span<const int> stack = groups.at(m_sheet.place().position());
    const int count = int(stack.size());
    // A member number past the end is held to the last one: member 4 in a stack of three gives 2.
    const int current = std::min(m_sheet.place().member(), count - 1);
    QList<int> ring;
    // A photo met twice keeps its first, earlier place.
    const auto add = [&ring](int photo) {
        if (!ring.contains(photo))
            ring.append(photo);
    };
    // A neighbouring stack counts with its first photo only, and positions beyond the ends of the
    // sheet are skipped, not wrapped.
    const auto addPosition = [&](int position) {
        if (position >= 0 && position < groups.size())
            add(groups.first(position));
    };
    // Alternates ahead and behind: at position 10 moving forward it adds 11, 9, 12, 8, 13, 7.
    const auto addNear = [&] {
        for (int d = 1; d <= nearBoth; ++d) {
            addPosition(m_sheet.place().position() + d * m_sheet.place().direction());
            addPosition(m_sheet.place().position() - d * m_sheet.place().direction());
        }
    };
    add(stack[size_t(current)]);
    // While cycling, the stack comes before the neighbours. At member 5 of 20 going forward,
    // members 6 to 15 are added, then 4 in case of turning back. In a stack of 5 the count stops
    // at 4, so the current member isn't reached again.
    if (m_sheet.place().cycling() != 0 && count > 1) {
        for (int k = 1; k <= std::min(count - 1, cycleAhead); ++k)
            add(stack[size_t(wrapped(m_sheet.place().member() + k * m_sheet.place().cycling(), count))]);
        add(stack[size_t(wrapped(m_sheet.place().member() - m_sheet.place().cycling(), count))]);
        addNear();
        return ring;
    }
    addNear();
    // Outside cycling one further member is enough, added after the near neighbours and before the
    // far ones.
    if (count >= 2)
        add(stack[size_t(wrapped(m_sheet.place().member() + 1, count))]);
    for (int d = nearBoth + 1; d <= farAhead; ++d)
        addPosition(m_sheet.place().position() + d * m_sheet.place().direction());
    return ring;
}

// The ring as URLs in the same order, videos included; refreshLoupe does its own filtering.
QList<QString> PreviewWiring::ring() const
{
    QList<QString> urls;
    for (const int photo : ringPhotos())
        urls.append(m_sheet.library()->photos().at(photo).url());
    return urls;
}
