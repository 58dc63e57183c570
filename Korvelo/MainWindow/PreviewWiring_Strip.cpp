// Moving through the sheet from the preview window: its film strip, the arrows and wheel,
// stack members, and the ring of neighbours whose loupe pictures are kept loaded.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Defaults.h"

#include <QFileInfo>

namespace {

// Members of a stack read ahead while cycling through it.
constexpr int cycleAhead = 10;
// Positions kept on both sides of the current one, then further on ahead only.
constexpr int nearBoth = 3;
constexpr int farAhead = 8;

int wrapped(int value, int count)
{
    return ((value % count) + count) % count;
}

} // namespace

void MainController::stepInPreview(int delta)
{
    const int index = int(m_stripPositions.indexOf(m_position));
    if (m_stripPositions.isEmpty() || index < 0) {
        step(delta);
        return;
    }
    const int count = int(m_stripPositions.size());
    int target = index + delta;
    if (target < 0 || target >= count) {
        if (!Defaults::standard().boolValue(QStringLiteral("wrapAround")).value_or(false))
            return;
        target = wrapped(target, count);
    }
    step(m_stripPositions.at(target) - m_position);
}

void MainController::jumpToStripRow(int row)
{
    if (row < 0 || row >= m_stripPositions.size())
        return;
    const int target = m_stripPositions.at(row);
    m_direction = target < m_position ? -1 : 1;
    jumpTo(target);
}

void MainController::jumpInPreview(int position)
{
    if (!m_library || position < 0 || position >= numberOfItems())
        return;
    m_lastCullPosition = position;
    m_lastMoveKey = qint64(position) * 1000;
    jumpTo(position);
}

void MainController::jumpTo(int position)
{
    m_library->browsing();
    m_position = position;
    m_member = 0;
    m_cycling = 0;
    m_seenInStack = {0};
    moveKeepingZoom();
}

void MainController::selectInStack(int member)
{
    if (!m_library || m_position < 0 || m_position >= numberOfItems())
        return;
    const qsizetype count = qsizetype(m_library->groups().at(m_position).size());
    if (member < 0 || member >= count)
        return;
    m_cycling = member < m_member ? -1 : 1;
    m_member = member;
    m_seenInStack.insert(member);
    moveKeepingZoom();
}

void MainController::previewSelect()
{
    if (!m_grid)
        return;
    QList<int> selected = m_grid->selectedItems();
    selected.append(m_position);
    m_grid->setSelection(QSet<int>(selected.cbegin(), selected.cend()));
    updateStatus();
    rebuildStrip();
}

void MainController::previewDeselect()
{
    if (!m_grid)
        return;
    QSet<int> selected(m_grid->selectedItems().cbegin(), m_grid->selectedItems().cend());
    selected.remove(m_position);
    m_grid->setSelection(selected);
    updateStatus();
    rebuildStrip();
}

void MainController::rebuildStrip()
{
    PreviewStrip *strip = preview()->strip();
    m_stripPositions.clear();
    if (!m_library) {
        strip->setItems({});
        return;
    }
    const QList<int> selected = m_grid ? m_grid->selectedItems() : QList<int>();
    const int count = numberOfItems();
    if (m_stripSelectedOnly && !selected.isEmpty()) {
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
    strip->setCurrent(std::max(0, int(m_stripPositions.indexOf(m_position))));
}

PreviewStrip::Item MainController::stripItem(int position) const
{
    const Photo &photo = m_library->photos().at(m_library->visible().at(position));
    PreviewStrip::Item item;
    item.url = photo.url();
    item.name = QFileInfo(photo.url()).fileName();
    item.rating = int(photo.rating());
    item.colorClass = int(photo.colorClass());
    item.tagged = photo.isTagged();
    item.stackCount = int(m_library->groups().at(position).size());
    item.insideRating = insideRating(position);
    return item;
}

QList<int> MainController::ringPhotos() const
{
    if (!m_library || m_position < 0 || m_position >= numberOfItems())
        return {};
    const PhotoGroups &groups = m_library->groups();
    const std::span<const int> stack = groups.at(m_position);
    const int count = int(stack.size());
    const int current = std::min(m_member, count - 1);
    QList<int> ring;
    const auto add = [&ring](int photo) {
        if (!ring.contains(photo))
            ring.append(photo);
    };
    const auto addPosition = [&](int position) {
        if (position >= 0 && position < groups.size())
            add(groups.first(position));
    };
    const auto addNear = [&] {
        for (int d = 1; d <= nearBoth; ++d) {
            addPosition(m_position + d * m_direction);
            addPosition(m_position - d * m_direction);
        }
    };
    add(stack[size_t(current)]);
    if (m_cycling != 0 && count > 1) {
        for (int k = 1; k <= std::min(count - 1, cycleAhead); ++k)
            add(stack[size_t(wrapped(m_member + k * m_cycling, count))]);
        add(stack[size_t(wrapped(m_member - m_cycling, count))]);
        addNear();
        return ring;
    }
    addNear();
    if (count >= 2)
        add(stack[size_t(wrapped(m_member + 1, count))]);
    for (int d = nearBoth + 1; d <= farAhead; ++d)
        addPosition(m_position + d * m_direction);
    return ring;
}

QList<QString> MainController::ring() const
{
    QList<QString> urls;
    for (const int photo : ringPhotos())
        urls.append(m_library->photos().at(photo).url());
    return urls;
}
