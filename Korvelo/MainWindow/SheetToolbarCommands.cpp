// The sheet toolbar's controls and what each does to the shown sheet: filters, sort,
// stacks, thumbnail size and the pointer's tool, each change ending in a regroup around the
// current photo.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/ColorClassSwatches.h"
#include "Korvelo/Common/ThumbnailLabels.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/SheetChrome/ClassFilterControl.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/StarFilterControl.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "Platform/Defaults.h"
#include "Platform/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

namespace {

const QString thumbSizeKey = QStringLiteral("thumbSize");
constexpr int defaultThumbSize = 210;
// Stacking that ends this soon after stacks were asked for needs no waiting sheet.
constexpr auto stacksAskedWait = std::chrono::milliseconds(400);

} // namespace

void MainController::setUpToolbar()
{
    SheetToolbar *bar = m_toolbar;
    connect(bar->cursorMode(), &SegmentedControl::activated, this, &MainController::cursorModeChanged);
    bar->sizeSlider()->setValue(int(Defaults::standard().doubleValue(thumbSizeKey).value_or(defaultThumbSize)));
    connect(bar->sizeSlider(), &QSlider::valueChanged, this, &MainController::sizeChanged);
    connect(bar->sortPopup(), &QComboBox::activated, this, &MainController::sortChanged);
    connect(bar->reverse(), &QCheckBox::clicked, this, &MainController::sortChanged);
    connect(bar->viewPopup(), &QComboBox::activated, this, &MainController::viewChanged);
    connect(bar->stackMode(), &SegmentedControl::activated, this, &MainController::stackModeChanged);
    connect(bar->starsOn(), &QCheckBox::clicked, this, &MainController::widgetsToggled);
    connect(bar->classesOn(), &QCheckBox::clicked, this, &MainController::widgetsToggled);
    connect(bar->lockedOnly(), &KeyButton::clicked, this, [this] { lockFilterChanged(true); });
    connect(bar->unlockedOnly(), &KeyButton::clicked, this, [this] { lockFilterChanged(false); });
    SheetToolbar::setKey(bar->showEdits(), showEditsOn());
    const QPointer<MainController> self(this);
    bar->stars()->onChange = [self](const QSet<int> &stars) {
        if (self)
            self->starsChanged(stars);
    };
    bar->classes()->onChange = [self](const QSet<int> &classes) {
        if (self)
            self->classesChanged(classes);
    };
    m_timeStrip->onChange = [self](const std::optional<TimeStrip::Range> &range) {
        if (self)
            self->changeFilter([&](SheetFilter &filter) { filter.time = range; });
    };
    onFilterChanged = [self] {
        if (self)
            self->refreshToolbar();
    };
    connect(m_statusBar->showAll(), &QPushButton::clicked, this, &MainController::showAllPhotos);
    onStatusChanged = [self] {
        if (self)
            self->refreshStatus();
    };
    Notifications::center().observe(
        ColorClassSwatches::changed, this,
        [self](const Notification &) {
            if (self)
                self->sizeChanged();
        },
        Notifications::Delivery::MainThread);
    sizeChanged();
}

void MainController::refreshToolbar()
{
    if (!m_library)
        return;
    const Library &library = *m_library;
    m_toolbar->show(library.filter(), library.sort(), library.isReversed(), isStacked(), library.person().has_value(),
                    library.customName());
}

void MainController::changeFilter(const std::function<void(SheetFilter &)> &change)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    const QList<int> selected = selectedPhotos();
    SheetFilter filter = m_library->filter();
    change(filter);
    m_library->setFilter(filter);
    if (onFilterChanged)
        onFilterChanged();
    if (!m_library->groups().isEmpty()) {
        regroup(current, selected);
    } else {
        rebuildPositions();
        m_grid->reloadData();
        if (m_mode == Mode::loupe)
            showGrid();
    }
    updateStatus();
}

void MainController::starsChanged(const QSet<int> &stars)
{
    changeFilter([&](SheetFilter &filter) { filter.stars = stars; });
}

void MainController::classesChanged(const QSet<int> &classes)
{
    changeFilter([&](SheetFilter &filter) { filter.classes = classes; });
}

void MainController::widgetsToggled()
{
    changeFilter([this](SheetFilter &filter) {
        filter.starsOn = m_toolbar->starsOn()->isChecked();
        filter.classesOn = m_toolbar->classesOn()->isChecked();
    });
}

void MainController::viewChanged()
{
    const std::optional<SheetFilter::View> view = SheetFilter::viewFromString(m_toolbar->viewPopup()->currentText());
    if (!view)
        return;
    const QList<int> selected = selectedPhotos();
    changeFilter([&](SheetFilter &filter) {
        filter.view = *view;
        if (*view == SheetFilter::View::selected)
            filter.selected = QSet<int>(selected.cbegin(), selected.cend());
    });
}

void MainController::lockFilterChanged(bool lockedOnly)
{
    changeFilter([lockedOnly](SheetFilter &filter) {
        filter.locked = filter.locked == lockedOnly ? std::nullopt : std::optional(lockedOnly);
    });
    // Without a sheet the button still shows the state it had, not the one it was given.
    refreshToolbar();
    SheetToolbar::setKey(m_toolbar->lockedOnly(), m_library && m_library->filter().locked == true);
    SheetToolbar::setKey(m_toolbar->unlockedOnly(), m_library && m_library->filter().locked == false);
}

void MainController::showAllPhotos()
{
    changeFilter([](SheetFilter &filter) {
        filter.view = SheetFilter::View::all;
        filter.selected.clear();
        filter.stars = SheetFilter::everyStar();
        filter.classes = SheetFilter::everyClass();
        filter.locked.reset();
        filter.time.reset();
    });
    m_timeStrip->resetRange();
    m_timeStrip->update();
}

void MainController::sortChanged()
{
    const QString title = m_toolbar->sortPopup()->currentText();
    if (title == SheetToolbar::editCustomSortsTitle()) {
        refreshToolbar();
        if (showCustomSorts)
            showCustomSorts();
        return;
    }
    const bool reverse = m_toolbar->reverse()->isChecked();
    if (const std::optional<SortMethod> method = SortMethods::fromString(title); method && *method != SortMethod::custom) {
        setSort(*method, reverse);
        return;
    }
    const QList<CustomSort> sorts = CustomSort::all();
    if (std::any_of(sorts.cbegin(), sorts.cend(), [&](const CustomSort &sort) { return sort.name == title; }))
        setCustomSort(title, reverse);
}

void MainController::customSortsEdited(const QList<CustomSort> &sorts)
{
    CustomSort::setAll(sorts);
    if (m_library && m_library->sort() == SortMethod::custom) {
        const std::optional<QString> name = m_library->customName();
        const bool kept = name && std::any_of(sorts.cbegin(), sorts.cend(), [&](const CustomSort &sort) { return sort.name == *name; });
        if (kept)
            setCustomSort(*name, m_library->isReversed());
        else
            setSort(SortMethod::captureTime, m_library->isReversed());
    }
    refreshToolbar();
}

void MainController::setSort(SortMethod sort, bool reverse)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    const QList<int> selected = selectedPhotos();
    if (sort == SortMethod::random)
        m_library->reshuffle();
    m_library->setSort(sort);
    m_library->setReversed(reverse);
    regroup(current, selected);
}

void MainController::setCustomSort(const QString &name, bool reverse)
{
    if (!m_library)
        return;
    const std::optional<int> current = currentPhotoIndex();
    const QList<int> selected = selectedPhotos();
    m_library->setContextFor(contextFor(m_library));
    m_library->setCustomName(name);
    m_library->setSort(SortMethod::custom);
    m_library->setReversed(reverse);
    regroup(current, selected);
    refreshToolbar();
}

void MainController::stackModeChanged()
{
    const bool stacks = m_toolbar->stackMode()->selectedSegment() == 0;
    if (stacks != isStacked())
        toggleStacksShown();
}

void MainController::setStacked(bool on, bool remember)
{
    if (!m_library || m_library->isStacked() == on)
        return;
    const std::optional<int> current = currentPhotoIndex();
    const QList<int> selected = selectedPhotos();
    if (remember)
        saveMode(m_library->key(), on);
    m_library->setStacked(on);
    if (on) {
        m_library->startStacking();
        if (!quiet)
            waitForStacksSoon(m_library, stacksAskedWait);
    }
    regroup(current, selected);
}

void MainController::toggleStacksShown()
{
    if (!m_library)
        return;
    if (!m_library->filter().narrows()) {
        setStacked(!m_library->isStacked(), true);
    } else if (m_library->isStacked()) {
        const std::optional<int> current = currentPhotoIndex();
        const QList<int> selected = selectedPhotos();
        m_library->setStackWhileFiltering(!m_library->stackWhileFiltering());
        regroup(current, selected);
    } else {
        m_library->setStackWhileFiltering(true);
        setStacked(true, false);
    }
    refreshToolbar();
    updateStatus();
}

void MainController::cursorModeChanged()
{
    const bool loupe = m_toolbar->cursorMode()->selectedSegment() == 1;
    m_grid->setLoupeCursor(loupe);
    m_toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}

void MainController::sizeChanged()
{
    const int size = m_toolbar->sizeSlider()->value();
    Defaults::standard().setValue(thumbSizeKey, size);
    m_grid->setTargetWidth(size);
    m_grid->setLabelLines(int(ThumbnailLabels::stored().size()));
    m_grid->fitCells();
}

void MainController::regroup(std::optional<int> keeping, const QList<int> &selected)
{
    if (!m_library)
        return;
    rebuildPositions();
    refreshToolbar();
    if (!keeping || !placeCurrent(*keeping)) {
        m_position = 0;
        m_member = 0;
    }
    updateTitle();
    m_grid->reloadData();
    if (m_mode == Mode::loupe) {
        refreshLoupe();
        return;
    }
    const QSet<int> photos(selected.cbegin(), selected.cend());
    const PhotoGroups &groups = m_library->groups();
    QSet<int> cells;
    for (qsizetype cell = 0; cell < groups.size(); ++cell)
        for (int photo : groups.at(cell))
            if (photos.contains(photo)) {
                cells.insert(int(cell));
                break;
            }
    m_grid->setSelection(cells);
    updateStatus();
}

bool MainController::placeCurrent(int photo)
{
    const PhotoGroups &groups = m_library->groups();
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const std::span<const int> members = groups.at(position);
        if (const auto found = std::ranges::find(members, photo); found != members.end()) {
            m_position = int(position);
            m_member = int(found - members.begin());
            return true;
        }
    }
    return false;
}
