// The sheet toolbar's controls and what each does to the shown sheet: filters, sort,
// stacks, thumbnail size and the pointer's tool, each change ending in a regroup around the
// current photo.
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include "Korvelo/MainWindow/CullMode.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/NothingFound.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoSharing.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPositions.h"
#include "Korvelo/MainWindow/Seams/Sheet/StatusSaying.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

// Carries changes of the toolbar's controls into the shown library, then brings the grid, the
// place and the status line back in step. setUpToolbar() makes the connections; filter handlers go
// through changeFilter(), while sort and stack changes set the library themselves. They note the
// current and selected photos as photo indices first, then change the library and call regroup(),
// which finds those photos in the new groups. Cells are numbered by the groups, so a selection
// read after the change could name other photos. refreshToolbar() works the other way, from
// library to controls.
const QString thumbSizeKey = QStringLiteral("thumbSize");
constexpr int defaultThumbSize = 210;
// Stacking that ends this soon after stacks were asked for needs no waiting sheet.
constexpr auto stacksAskedWait = std::chrono::milliseconds(400);

} // namespace

SheetToolbarCommands::SheetToolbarCommands(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SheetToolbarCommands::setUpToolbar()
{
    SheetToolbar *bar = m_neighbours.sheet.views().toolbar;
    connect(bar->cursorMode(), &SegmentedControl::activated, this, &SheetToolbarCommands::cursorModeChanged);
    // The stored size is set before the slider is connected, so this doesn't run sizeChanged();
    // the call at the end applies it once, after everything is connected.
    bar->sizeSlider()->setValue(int(Defaults::standard().doubleValue(thumbSizeKey).value_or(defaultThumbSize)));
    connect(bar->sizeSlider(), &QSlider::valueChanged, this, &SheetToolbarCommands::sizeChanged);
    connect(bar->sortPopup(), &QComboBox::activated, this, &SheetToolbarCommands::sortChanged);
    // The boxes act on their state, not on a click: a screen reader ticks a box without one.
    connect(bar->reverse(), &QCheckBox::toggled, this, &SheetToolbarCommands::sortChanged);
    connect(bar->viewPopup(), &QComboBox::activated, this, &SheetToolbarCommands::viewChanged);
    connect(bar->stackMode(), &SegmentedControl::activated, this, &SheetToolbarCommands::stackModeChanged);
    connect(bar->starsOn(), &QCheckBox::toggled, this, &SheetToolbarCommands::widgetsToggled);
    connect(bar->classesOn(), &QCheckBox::toggled, this, &SheetToolbarCommands::widgetsToggled);
    connect(bar->lockedOnly(), &KeyButton::clicked, this, [this] { lockFilterChanged(true); });
    connect(bar->unlockedOnly(), &KeyButton::clicked, this, [this] { lockFilterChanged(false); });
    connect(bar->share(), &QToolButton::clicked, this,
            [this] { m_neighbours.sharing->sharePhotos(std::nullopt, std::nullopt, {}); });
    SheetToolbar::setKey(bar->showEdits(), SheetMagnifier::showEditsOn());
    // The callbacks below are plain functions that Qt doesn't disconnect when this object goes, so
    // each checks the guarded pointer before it calls in.
    const QPointer<SheetToolbarCommands> self(this);
    bar->stars()->onChange = [self](const QSet<int> &stars) {
        if (self)
            self->starsChanged(stars);
    };
    bar->classes()->onChange = [self](const QSet<int> &classes) {
        if (self)
            self->classesChanged(classes);
    };
    m_onFilterChanged = [self] {
        if (self)
            self->refreshToolbar();
    };
    connect(m_neighbours.sheet.views().statusBar->showAll(), &QPushButton::clicked, this,
            &SheetToolbarCommands::showAllPhotos);
    Notifications::center().observe(
        ColorClassSwatches::changed, this,
        [self](const Notification &) {
            if (self)
                self->sizeChanged();
        },
        Notifications::Delivery::MainThread);
    sizeChanged();
}

void SheetToolbarCommands::refreshToolbar()
{
    if (!m_neighbours.sheet.library())
        return;
    const Library &library = *m_neighbours.sheet.library();
    // The stack state passed on is what the sheet shows now, not the library's own setting: a
    // stacked library whose filter hides its stacks appears as unstacked in the toolbar.
    m_neighbours.sheet.views().toolbar->show(library.filter(), library.sort(), library.isReversed(),
                                             m_neighbours.cells->isStacked(), library.person().has_value(),
                                             library.customName());
}

void SheetToolbarCommands::changeFilter(const std::function<void(SheetFilter &)> &change)
{
    if (!m_neighbours.sheet.library())
        return;
    // Both must be read before setFilter(): selectedPhotos() looks the grid's cells up in the
    // groups, which the new filter changes.
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    const QList<int> selected = m_neighbours.cells->selectedPhotos();
    SheetFilter filter = m_neighbours.sheet.library()->filter();
    change(filter);
    m_neighbours.sheet.library()->setFilter(filter);
    // regroup() refreshes the toolbar too, but it isn't reached when no photo passes the filter,
    // and the controls must follow in that case as well.
    if (m_onFilterChanged)
        m_onFilterChanged();
    if (!m_neighbours.sheet.library()->groups().isEmpty()) {
        regroup(current, selected);
    } else {
        // With no group left there is no photo to keep a place on, so the grid is just emptied,
        // and the loupe gives way to it.
        m_neighbours.positions.rebuildPositions();
        m_neighbours.sheet.grid()->reloadData();
        if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe)
            m_neighbours.sheet.showGrid();
    }
    const Library &library = *m_neighbours.sheet.library();
    // False is passed only when the sheet has photos and none of them passes; a sheet without
    // photos doesn't count as a failed search.
    m_neighbours.status->updateStatusAfterSearch(!library.groups().isEmpty() || library.photos().isEmpty());
}

void SheetToolbarCommands::starsChanged(const QSet<int> &stars)
{
    if (!m_neighbours.sheet.library())
        return;
    const QSet<int> before = m_neighbours.sheet.library()->filter().stars;
    changeFilter([&](SheetFilter &filter) { filter.stars = stars; });
    // Comes after changeFilter(), which sets the status line itself and would otherwise replace
    // this message.
    sayWhenNoPhotoHolds(before, stars, [](const Photo &photo) { return photo.rating(); },
                        [](int rating) { return NothingFound::rated(rating); });
}

void SheetToolbarCommands::classesChanged(const QSet<int> &classes)
{
    if (!m_neighbours.sheet.library())
        return;
    const QSet<int> before = m_neighbours.sheet.library()->filter().classes;
    changeFilter([&](SheetFilter &filter) { filter.classes = classes; });
    sayWhenNoPhotoHolds(before, classes, [](const Photo &photo) { return photo.colorClass(); }, &NothingFound::inClass);
}

void SheetToolbarCommands::sayWhenNoPhotoHolds(const QSet<int> &before, const QSet<int> &after,
                                               const std::function<qint64(const Photo &)> &value,
                                               const std::function<QString(int)> &none)
{
    // The values in just one of the two sets: going from {3, 4, 5} to {4, 5} leaves {3}. A change
    // of several values at once says nothing, as no single value could be named. Turning a value
    // on or off counts alike.
    const QSet<int> toggled = (before - after) + (after - before);
    const QList<Photo> &photos = m_neighbours.sheet.library()->photos();
    if (toggled.size() != 1 || photos.isEmpty())
        return;
    const int toggledValue = *toggled.cbegin();
    // All photos of the library are asked, not the filtered ones, so the message means that the
    // sheet has no such photo at all.
    if (std::none_of(photos.cbegin(), photos.cend(), [&](const Photo &photo) { return value(photo) == toggledValue; }))
        m_neighbours.status->updateStatusSaying(none(toggledValue));
}

void SheetToolbarCommands::widgetsToggled()
{
    changeFilter([this](SheetFilter &filter) {
        filter.starsOn = m_neighbours.sheet.views().toolbar->starsOn()->isChecked();
        filter.classesOn = m_neighbours.sheet.views().toolbar->classesOn()->isChecked();
    });
}

void SheetToolbarCommands::viewChanged()
{
    const std::optional<SheetFilter::View> view =
        SheetFilter::viewFromString(m_neighbours.sheet.views().toolbar->viewPopup()->currentText());
    if (!view)
        return;
    const QList<int> selected = m_neighbours.cells->selectedPhotos();
    changeFilter([&](SheetFilter &filter) {
        filter.view = *view;
        // The view keeps the photos selected at this moment as a fixed set; selecting other cells
        // later doesn't change what it shows until it is chosen again.
        if (*view == SheetFilter::View::selected)
            filter.selected = QSet<int>(selected.cbegin(), selected.cend());
    });
}

void SheetToolbarCommands::lockFilterChanged(bool lockedOnly)
{
    changeFilter([lockedOnly](SheetFilter &filter) {
        // A second click on the active button lifts the filter, and a click on the other one
        // switches it: from locked only, the locked button gives nullopt and the unlocked button
        // gives false. An unset filter equals neither.
        filter.locked = filter.locked == lockedOnly ? std::nullopt : std::optional(lockedOnly);
    });
    // Without a sheet the button still shows the state it had, not the one it was given.
    refreshToolbar();
    const std::shared_ptr<Library> &library = m_neighbours.sheet.library();
    SheetToolbar *bar = m_neighbours.sheet.views().toolbar;
    SheetToolbar::setKey(bar->lockedOnly(), library && library->filter().locked == true);
    SheetToolbar::setKey(bar->unlockedOnly(), library && library->filter().locked == false);
}

void SheetToolbarCommands::showAllPhotos()
{
    // One change covers all the fields, so the sheet regroups once. The starsOn and classesOn
    // switches aren't touched. The time strip holds its own range and is reset separately below.
    changeFilter([](SheetFilter &filter) {
        filter.view = SheetFilter::View::all;
        filter.selected.clear();
        filter.stars = SheetFilter::everyStar();
        filter.classes = SheetFilter::everyClass();
        filter.locked.reset();
        filter.time.reset();
    });
    m_neighbours.sheet.views().timeStrip->resetRange();
    m_neighbours.sheet.views().timeStrip->update();
}

void SheetToolbarCommands::sortChanged()
{
    const QString title = m_neighbours.sheet.views().toolbar->sortPopup()->currentText();
    if (title == SheetToolbar::editCustomSortsTitle()) {
        // The entry is a command rather than a sort, so the toolbar is first set back to the sort
        // the library really has.
        refreshToolbar();
        if (showCustomSorts)
            showCustomSorts();
        return;
    }
    const bool reverse = m_neighbours.sheet.views().toolbar->reverse()->isChecked();
    // The custom method is turned away here because it needs a name: a custom sort is listed under
    // its own name and found among the stored sorts below. A title that matches neither leaves the
    // sort alone.
    if (const std::optional<SortMethod> method = SortMethods::fromString(title); method && *method != SortMethod::custom) {
        setSort(*method, reverse);
        return;
    }
    const QList<CustomSort> sorts = CustomSort::all();
    if (std::any_of(sorts.cbegin(), sorts.cend(), [&](const CustomSort &sort) { return sort.name == title; }))
        setCustomSort(title, reverse);
}

void SheetToolbarCommands::customSortsEdited(const QList<CustomSort> &sorts)
{
    CustomSort::setAll(sorts);
    if (m_neighbours.sheet.library() && m_neighbours.sheet.library()->sort() == SortMethod::custom) {
        const std::optional<QString> name = m_neighbours.sheet.library()->customName();
        // A sort is recognized by name alone, so a renamed one counts as removed and the sheet
        // falls back to capture time. A kept one is applied again, as its definition may have been
        // edited. The direction stays in both cases.
        const bool kept = name && std::any_of(sorts.cbegin(), sorts.cend(), [&](const CustomSort &sort) { return sort.name == *name; });
        if (kept)
            setCustomSort(*name, m_neighbours.sheet.library()->isReversed());
        else
            setSort(SortMethod::captureTime, m_neighbours.sheet.library()->isReversed());
    }
    refreshToolbar();
}

void SheetToolbarCommands::setSort(SortMethod sort, bool reverse)
{
    if (!m_neighbours.sheet.library())
        return;
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    const QList<int> selected = m_neighbours.cells->selectedPhotos();
    // Choosing the random sort again draws a new order instead of repeating the last one.
    if (sort == SortMethod::random)
        m_neighbours.sheet.library()->reshuffle();
    m_neighbours.sheet.library()->setSort(sort);
    m_neighbours.sheet.library()->setReversed(reverse);
    regroup(current, selected);
}

void SheetToolbarCommands::setCustomSort(const QString &name, bool reverse)
{
    if (!m_neighbours.sheet.library())
        return;
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    const QList<int> selected = m_neighbours.cells->selectedPhotos();
    // The reader holds the library weakly, so handing it to that same library creates no cycle
    // that would keep it alive. It is in place, with the name, before the sort turns custom.
    m_neighbours.sheet.library()->setContextFor(SheetTargets::contextFor(m_neighbours.sheet.library()));
    m_neighbours.sheet.library()->setCustomName(name);
    m_neighbours.sheet.library()->setSort(SortMethod::custom);
    m_neighbours.sheet.library()->setReversed(reverse);
    regroup(current, selected);
    refreshToolbar();
}

void SheetToolbarCommands::stackModeChanged()
{
    const bool stacks = m_neighbours.sheet.views().toolbar->stackMode()->selectedSegment() == 0;
    // Compared with what the sheet shows, so a click on the segment that already applies does
    // nothing and can't flip the stacks the wrong way.
    if (stacks != m_neighbours.cells->isStacked())
        toggleStacksShown();
}

// `remember` stores the choice under the library's key. toggleStacksShown() passes false when
// stacks are asked for under a narrowing filter, which leaves the stored mode as it was.
void SheetToolbarCommands::setStacked(bool on, bool remember)
{
    if (!m_neighbours.sheet.library() || m_neighbours.sheet.library()->isStacked() == on)
        return;
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    const QList<int> selected = m_neighbours.cells->selectedPhotos();
    if (remember)
        CullMode::saveMode(m_neighbours.sheet.library()->key(), on);
    m_neighbours.sheet.library()->setStacked(on);
    if (on) {
        m_neighbours.sheet.library()->startStacking();
        if (!m_neighbours.window.selfTestRun())
            m_neighbours.tabs->waitForStacksSoon(m_neighbours.sheet.library(), stacksAskedWait);
    }
    regroup(current, selected);
}

void SheetToolbarCommands::toggleStacksShown()
{
    if (!m_neighbours.sheet.library())
        return;
    // Without a narrowing filter the library's own setting flips and is remembered. With one, a
    // stacked library flips only whether stacks stay while filtering, and an unstacked library
    // turns both on, since isStacked() needs both then.
    if (!m_neighbours.sheet.library()->filter().narrows()) {
        setStacked(!m_neighbours.sheet.library()->isStacked(), true);
    } else if (m_neighbours.sheet.library()->isStacked()) {
        const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
        const QList<int> selected = m_neighbours.cells->selectedPhotos();
        m_neighbours.sheet.library()->setStackWhileFiltering(!m_neighbours.sheet.library()->stackWhileFiltering());
        regroup(current, selected);
    } else {
        m_neighbours.sheet.library()->setStackWhileFiltering(true);
        setStacked(true, false);
    }
    refreshToolbar();
    m_neighbours.status->updateStatus();
}

void SheetToolbarCommands::cursorModeChanged()
{
    const bool loupe = m_neighbours.sheet.views().toolbar->cursorMode()->selectedSegment() == 1;
    m_neighbours.sheet.grid()->setLoupeCursor(loupe);
    m_neighbours.sheet.views().toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}

// Also runs once at setup and whenever the color class swatches change, so it takes the size from
// the slider instead of an argument. Width and label lines are set before fitCells() so that it
// works with both new values.
void SheetToolbarCommands::sizeChanged()
{
    const int size = m_neighbours.sheet.views().toolbar->sizeSlider()->value();
    Defaults::standard().setValue(thumbSizeKey, size);
    m_neighbours.sheet.grid()->setTargetWidth(size);
    m_neighbours.sheet.grid()->setLabelLines(int(ThumbnailLabels::stored().size()));
    m_neighbours.sheet.grid()->fitCells();
}

// Reads the selection now, so it suits callers whose groups still match the grid's cells. After a
// change to the library, pass the photos noted beforehand to the other overload.
void SheetToolbarCommands::regroup(std::optional<int> keeping)
{
    regroup(keeping, m_neighbours.cells->selectedPhotos());
}

void SheetToolbarCommands::regroup(std::optional<int> keeping, const QList<int> &selected)
{
    if (!m_neighbours.sheet.library())
        return;
    m_neighbours.positions.rebuildPositions();
    refreshToolbar();
    // If the photo is absent from the new groups, for example because the filter hides it, the
    // place goes to the first member of the first cell.
    if (!keeping || !placeCurrent(*keeping)) {
        m_neighbours.sheet.place().keepAt(0, 0);
    }
    m_neighbours.tabs->updateTitle();
    m_neighbours.sheet.grid()->reloadData();
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe) {
        m_neighbours.loupe->refreshLoupe();
        // In the loupe the selection isn't carried over to the new cells, and the status line
        // isn't updated from here.
        return;
    }
    const QSet<int> photos(selected.cbegin(), selected.cend());
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    QSet<int> cells;
    // One selected member is enough to select a cell, so a selection can grow on stacking: with
    // only photo 5 selected, the new stack {4, 5, 6} is selected as a whole.
    for (qsizetype cell = 0; cell < groups.size(); ++cell)
        for (int photo : groups.at(cell))
            if (photos.contains(photo)) {
                cells.insert(int(cell));
                break;
            }
    m_neighbours.sheet.grid()->setSelection(cells);
    m_neighbours.status->updateStatus();
}

// Finds the cell and the member within it: with the groups {1, 2} and {5, 7}, photo 7 is kept at
// cell 1, member 1. The first match wins if several cells hold the photo. On false the place is
// left untouched, and regroup() then sets it.
bool SheetToolbarCommands::placeCurrent(int photo)
{
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const std::span<const int> members = groups.at(position);
        if (const auto found = std::ranges::find(members, photo); found != members.end()) {
            m_neighbours.sheet.place().keepAt(int(position), int(found - members.begin()));
            return true;
        }
    }
    return false;
}
