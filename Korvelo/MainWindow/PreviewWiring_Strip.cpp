// Moving through the sheet from the preview window: its film strip, the arrows and wheel,
// stack members, and the ring of neighbours whose loupe pictures are kept loaded.
#include "Korvelo/MainWindow/PreviewWiring.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetStatus.h"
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

void PreviewWiring::stepInPreview(int delta)
{
    const int index = int(m_stripPositions.indexOf(m_main.place().position()));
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
    step(m_stripPositions.at(target) - m_main.place().position());
}

void PreviewWiring::jumpToStripRow(int row)
{
    if (row < 0 || row >= m_stripPositions.size())
        return;
    const int target = m_stripPositions.at(row);
    m_main.place().headFor(target);
    jumpTo(target);
}

void PreviewWiring::jumpInPreview(int position)
{
    if (!m_main.library() || position < 0 || position >= m_main.sheetDataSource().numberOfItems())
        return;
    m_main.cullPace().noteJumpTo(position);
    jumpTo(position);
}

void PreviewWiring::jumpTo(int position)
{
    m_main.library()->browsing();
    m_main.place().enterGroup(position);
    m_main.loupeTools().moveKeepingZoom();
}

void PreviewWiring::selectInStack(int member)
{
    if (!m_main.library() || m_main.place().position() < 0 || m_main.place().position() >= m_main.sheetDataSource().numberOfItems())
        return;
    const qsizetype count = qsizetype(m_main.library()->groups().at(m_main.place().position()).size());
    if (member < 0 || member >= count)
        return;
    m_main.place().cycleTo(member, member < m_main.place().member() ? -1 : 1);
    m_main.loupeTools().moveKeepingZoom();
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
    const int position = m_main.place().position();
    if (!m_main.grid() || !m_main.library() || position < 0 || position >= m_main.sheetDataSource().numberOfItems())
        return;
    const QList<int> items = m_main.grid()->selectedItems();
    QSet<int> selected(items.cbegin(), items.cend());
    const bool was = selected.contains(position);
    if (on)
        selected.insert(position);
    else
        selected.remove(position);
    m_main.grid()->setSelection(selected);
    m_main.sheetStatus().updateStatus();
    rebuildStrip();
    const QString change = on == was ? (on ? QStringLiteral("is selected already") : QStringLiteral("isn't selected"))
                                     : (on ? QStringLiteral("selected") : QStringLiteral("deselected"));
    m_main.preview()->flash(QStringLiteral("%1 %2 · %3 selected").arg(stripItem(position).name, change).arg(selected.size()));
}

void PreviewWiring::showStripSelectedOnly(bool selectedOnly)
{
    // With nothing selected the strip keeps every photo, which alone would look like nothing happened.
    const bool noneSelected = !m_main.grid() || m_main.grid()->selectedItems().isEmpty();
    m_stripSelectedOnly = selectedOnly;
    rebuildStrip();
    refreshLoupe();
    if (selectedOnly && noneSelected)
        m_main.preview()->flash(QStringLiteral("No photos are selected: the film strip shows them all."));
}

void PreviewWiring::rebuildStrip()
{
    PreviewStrip *strip = m_main.preview()->strip();
    m_stripPositions.clear();
    if (!m_main.library()) {
        strip->setItems({});
        return;
    }
    const QList<int> selected = m_main.grid() ? m_main.grid()->selectedItems() : QList<int>();
    const int count = m_main.sheetDataSource().numberOfItems();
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
    strip->setCurrent(std::max(0, int(m_stripPositions.indexOf(m_main.place().position()))));
}

PreviewStrip::Item PreviewWiring::stripItem(int position) const
{
    const Photo &photo = m_main.library()->photos().at(m_main.library()->visible().at(position));
    PreviewStrip::Item item;
    item.url = photo.url();
    item.name = QFileInfo(photo.url()).fileName();
    item.rating = int(photo.rating());
    item.colorClass = int(photo.colorClass());
    item.tagged = photo.isTagged();
    item.stackCount = int(m_main.library()->groups().at(position).size());
    item.insideRating = m_main.sheetDataSource().insideRating(position);
    return item;
}

QList<int> PreviewWiring::ringPhotos() const
{
    if (!m_main.library() || m_main.place().position() < 0 || m_main.place().position() >= m_main.sheetDataSource().numberOfItems())
        return {};
    const PhotoGroups &groups = m_main.library()->groups();
    const std::span<const int> stack = groups.at(m_main.place().position());
    const int count = int(stack.size());
    const int current = std::min(m_main.place().member(), count - 1);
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
            addPosition(m_main.place().position() + d * m_main.place().direction());
            addPosition(m_main.place().position() - d * m_main.place().direction());
        }
    };
    add(stack[size_t(current)]);
    if (m_main.place().cycling() != 0 && count > 1) {
        for (int k = 1; k <= std::min(count - 1, cycleAhead); ++k)
            add(stack[size_t(wrapped(m_main.place().member() + k * m_main.place().cycling(), count))]);
        add(stack[size_t(wrapped(m_main.place().member() - m_main.place().cycling(), count))]);
        addNear();
        return ring;
    }
    addNear();
    if (count >= 2)
        add(stack[size_t(wrapped(m_main.place().member() + 1, count))]);
    for (int d = nearBoth + 1; d <= farAhead; ++d)
        addPosition(m_main.place().position() + d * m_main.place().direction());
    return ring;
}

QList<QString> PreviewWiring::ring() const
{
    QList<QString> urls;
    for (const int photo : ringPhotos())
        urls.append(m_main.library()->photos().at(photo).url());
    return urls;
}
