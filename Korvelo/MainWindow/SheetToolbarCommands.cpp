// The sheet toolbar's controls and what each does to the shown sheet: filters, sort,
// stacks, thumbnail size and the pointer's tool, each change ending in a regroup around the
// current photo.
#include "Korvelo/MainWindow/SheetToolbarCommands.h"

#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/ColorClassSwatches.h"
#include "Korvelo/Common/ThumbnailLabels.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/CustomSort.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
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
#include <QToolButton>

namespace {

const QString thumbSizeKey = QStringLiteral("thumbSize");
constexpr int defaultThumbSize = 210;
// Stacking that ends this soon after stacks were asked for needs no waiting sheet.
constexpr auto stacksAskedWait = std::chrono::milliseconds(400);

} // namespace

SheetToolbarCommands::SheetToolbarCommands(MainController &main)
    : m_main(main)
{
}

void SheetToolbarCommands::setUpToolbar()
{
    SheetToolbar *bar = m_main.views().toolbar;
    connect(bar->cursorMode(), &SegmentedControl::activated, this, &SheetToolbarCommands::cursorModeChanged);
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
    connect(bar->share(), &QToolButton::clicked, this, [this] { m_main.sheetOutput().sharePhotos(std::nullopt); });
    SheetToolbar::setKey(bar->showEdits(), SheetMagnifier::showEditsOn());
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
    connect(m_main.views().statusBar->showAll(), &QPushButton::clicked, this, &SheetToolbarCommands::showAllPhotos);
    m_main.sheetStatus().onStatusChanged = [self] {
        if (self)
            self->m_main.sheetStatus().refreshStatus();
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

void SheetToolbarCommands::refreshToolbar()
{
    if (!m_main.library())
        return;
    const Library &library = *m_main.library();
    m_main.views().toolbar->show(library.filter(), library.sort(), library.isReversed(), m_main.sheetTargets().isStacked(),
                           library.person().has_value(), library.customName());
}

void SheetToolbarCommands::changeFilter(const std::function<void(SheetFilter &)> &change)
{
    if (!m_main.library())
        return;
    const std::optional<int> current = m_main.currentPhotoIndex();
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    SheetFilter filter = m_main.library()->filter();
    change(filter);
    m_main.library()->setFilter(filter);
    if (m_onFilterChanged)
        m_onFilterChanged();
    if (!m_main.library()->groups().isEmpty()) {
        regroup(current, selected);
    } else {
        m_main.rebuildPositions();
        m_main.grid()->reloadData();
        if (m_main.place().mode() == MainController::Mode::loupe)
            m_main.showGrid();
    }
    const Library &library = *m_main.library();
    m_main.sheetStatus().updateStatusAfterSearch(!library.groups().isEmpty() || library.photos().isEmpty());
}

void SheetToolbarCommands::starsChanged(const QSet<int> &stars)
{
    changeFilter([&](SheetFilter &filter) { filter.stars = stars; });
}

void SheetToolbarCommands::classesChanged(const QSet<int> &classes)
{
    changeFilter([&](SheetFilter &filter) { filter.classes = classes; });
}

void SheetToolbarCommands::widgetsToggled()
{
    changeFilter([this](SheetFilter &filter) {
        filter.starsOn = m_main.views().toolbar->starsOn()->isChecked();
        filter.classesOn = m_main.views().toolbar->classesOn()->isChecked();
    });
}

void SheetToolbarCommands::viewChanged()
{
    const std::optional<SheetFilter::View> view =
        SheetFilter::viewFromString(m_main.views().toolbar->viewPopup()->currentText());
    if (!view)
        return;
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    changeFilter([&](SheetFilter &filter) {
        filter.view = *view;
        if (*view == SheetFilter::View::selected)
            filter.selected = QSet<int>(selected.cbegin(), selected.cend());
    });
}

void SheetToolbarCommands::lockFilterChanged(bool lockedOnly)
{
    changeFilter([lockedOnly](SheetFilter &filter) {
        filter.locked = filter.locked == lockedOnly ? std::nullopt : std::optional(lockedOnly);
    });
    // Without a sheet the button still shows the state it had, not the one it was given.
    refreshToolbar();
    const std::shared_ptr<Library> &library = m_main.library();
    SheetToolbar::setKey(m_main.views().toolbar->lockedOnly(), library && library->filter().locked == true);
    SheetToolbar::setKey(m_main.views().toolbar->unlockedOnly(), library && library->filter().locked == false);
}

void SheetToolbarCommands::showAllPhotos()
{
    changeFilter([](SheetFilter &filter) {
        filter.view = SheetFilter::View::all;
        filter.selected.clear();
        filter.stars = SheetFilter::everyStar();
        filter.classes = SheetFilter::everyClass();
        filter.locked.reset();
        filter.time.reset();
    });
    m_main.views().timeStrip->resetRange();
    m_main.views().timeStrip->update();
}

void SheetToolbarCommands::sortChanged()
{
    const QString title = m_main.views().toolbar->sortPopup()->currentText();
    if (title == SheetToolbar::editCustomSortsTitle()) {
        refreshToolbar();
        if (showCustomSorts)
            showCustomSorts();
        return;
    }
    const bool reverse = m_main.views().toolbar->reverse()->isChecked();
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
    if (m_main.library() && m_main.library()->sort() == SortMethod::custom) {
        const std::optional<QString> name = m_main.library()->customName();
        const bool kept = name && std::any_of(sorts.cbegin(), sorts.cend(), [&](const CustomSort &sort) { return sort.name == *name; });
        if (kept)
            setCustomSort(*name, m_main.library()->isReversed());
        else
            setSort(SortMethod::captureTime, m_main.library()->isReversed());
    }
    refreshToolbar();
}

void SheetToolbarCommands::setSort(SortMethod sort, bool reverse)
{
    if (!m_main.library())
        return;
    const std::optional<int> current = m_main.currentPhotoIndex();
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    if (sort == SortMethod::random)
        m_main.library()->reshuffle();
    m_main.library()->setSort(sort);
    m_main.library()->setReversed(reverse);
    regroup(current, selected);
}

void SheetToolbarCommands::setCustomSort(const QString &name, bool reverse)
{
    if (!m_main.library())
        return;
    const std::optional<int> current = m_main.currentPhotoIndex();
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    m_main.library()->setContextFor(SheetTargets::contextFor(m_main.library()));
    m_main.library()->setCustomName(name);
    m_main.library()->setSort(SortMethod::custom);
    m_main.library()->setReversed(reverse);
    regroup(current, selected);
    refreshToolbar();
}

void SheetToolbarCommands::stackModeChanged()
{
    const bool stacks = m_main.views().toolbar->stackMode()->selectedSegment() == 0;
    if (stacks != m_main.sheetTargets().isStacked())
        toggleStacksShown();
}

void SheetToolbarCommands::setStacked(bool on, bool remember)
{
    if (!m_main.library() || m_main.library()->isStacked() == on)
        return;
    const std::optional<int> current = m_main.currentPhotoIndex();
    const QList<int> selected = m_main.sheetTargets().selectedPhotos();
    if (remember)
        CullMode::saveMode(m_main.library()->key(), on);
    m_main.library()->setStacked(on);
    if (on) {
        m_main.library()->startStacking();
        if (!m_main.quiet())
            m_main.sheetTabs().waitForStacksSoon(m_main.library(), stacksAskedWait);
    }
    regroup(current, selected);
}

void SheetToolbarCommands::toggleStacksShown()
{
    if (!m_main.library())
        return;
    if (!m_main.library()->filter().narrows()) {
        setStacked(!m_main.library()->isStacked(), true);
    } else if (m_main.library()->isStacked()) {
        const std::optional<int> current = m_main.currentPhotoIndex();
        const QList<int> selected = m_main.sheetTargets().selectedPhotos();
        m_main.library()->setStackWhileFiltering(!m_main.library()->stackWhileFiltering());
        regroup(current, selected);
    } else {
        m_main.library()->setStackWhileFiltering(true);
        setStacked(true, false);
    }
    refreshToolbar();
    m_main.sheetStatus().updateStatus();
}

void SheetToolbarCommands::cursorModeChanged()
{
    const bool loupe = m_main.views().toolbar->cursorMode()->selectedSegment() == 1;
    m_main.grid()->setLoupeCursor(loupe);
    m_main.views().toolbar->cursorMode()->setSelectedSegment(loupe ? 1 : 0);
}

void SheetToolbarCommands::sizeChanged()
{
    const int size = m_main.views().toolbar->sizeSlider()->value();
    Defaults::standard().setValue(thumbSizeKey, size);
    m_main.grid()->setTargetWidth(size);
    m_main.grid()->setLabelLines(int(ThumbnailLabels::stored().size()));
    m_main.grid()->fitCells();
}

void SheetToolbarCommands::regroup(std::optional<int> keeping)
{
    regroup(keeping, m_main.sheetTargets().selectedPhotos());
}

void SheetToolbarCommands::regroup(std::optional<int> keeping, const QList<int> &selected)
{
    if (!m_main.library())
        return;
    m_main.rebuildPositions();
    refreshToolbar();
    if (!keeping || !placeCurrent(*keeping)) {
        m_main.place().keepAt(0, 0);
    }
    m_main.sheetTabs().updateTitle();
    m_main.grid()->reloadData();
    if (m_main.place().mode() == MainController::Mode::loupe) {
        m_main.previewWiring().refreshLoupe();
        return;
    }
    const QSet<int> photos(selected.cbegin(), selected.cend());
    const PhotoGroups &groups = m_main.library()->groups();
    QSet<int> cells;
    for (qsizetype cell = 0; cell < groups.size(); ++cell)
        for (int photo : groups.at(cell))
            if (photos.contains(photo)) {
                cells.insert(int(cell));
                break;
            }
    m_main.grid()->setSelection(cells);
    m_main.sheetStatus().updateStatus();
}

bool SheetToolbarCommands::placeCurrent(int photo)
{
    const PhotoGroups &groups = m_main.library()->groups();
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const std::span<const int> members = groups.at(position);
        if (const auto found = std::ranges::find(members, photo); found != members.end()) {
            m_main.place().keepAt(int(position), int(found - members.begin()));
            return true;
        }
    }
    return false;
}
