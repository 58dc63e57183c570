/*
 * Builds a column with a search field above four stacked panes (projects, favourites, folder tree,
 * tasks) and passes what the user does there to its owner through callbacks, each tested before it
 * is called. The constructor creates the lists, wraps them in panes and wires them up; after that
 * the owner pushes task rows in, while projects, tags and look refresh on their own notifications.
 * Divider places make a round trip through Defaults: a drag stores them and placeDividers restores
 * them. Placing waits for the first resize with enough room, and storing waits for that too.
 * Entering a project swaps the two middle panes and suspends the stored places.
 */
#include "Korvelo/Navigator/Sidebar.h"

#include <algorithm>

#include "Korvelo/ContactSheet/Grid/FinderTags.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/Favorites.h"
#include "Korvelo/Navigator/FolderOperations.h"
#include "Korvelo/Navigator/FolderRoots.h"
#include "Korvelo/Navigator/NavigatorModel.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

namespace {

// Holds three numbers: the first two dividers' distances from the top of the split, then the
// third's distance from the bottom.
const QString dividersKey = QStringLiteral("sidebarDividers");
// The titles are also the keys by which pane() finds a pane, so they stay untranslated, unlike the
// labels passed through tr().
const QString favoritesTitle = QStringLiteral("Favorites");
const QString navigatorTitle = QStringLiteral("Navigator");
const QString tasksTitle = QStringLiteral("Tasks");

// The search field sits in the top 36 pixels; the split takes the rest.
constexpr int searchBand = 36;
// Below this height the split has no room for its panes and the dividers are not placed.
constexpr int splitRoom = 300;
// The smallest pane a divider leaves.
constexpr int smallestPane = 50;

QColor columnColour()
{
    return Finish::toward(QColor(76, 76, 76), 0x1A1B1E);
}

// The folder lists draw on the column's own colour, in light text.
void darken(FolderOutline *list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, QColor::fromRgbF(1, 1, 1, 0.93f));
    list->setPalette(palette);
    QFont font = list->font();
    font.setPixelSize(12);
    list->setFont(font);
}

// Three numbers, else nullopt: a stored value of another shape is not ours to trust.
std::optional<std::array<double, 3>> storedDividers()
{
    const auto stored = Defaults::standard().arrayValue(dividersKey);
    if (!stored || stored->size() != 3)
        return std::nullopt;
    // Only count and type are checked here; placeDividers brings the values into range.
    std::array<double, 3> values;
    for (int at = 0; at < 3; ++at) {
        const QVariant &value = stored->at(at);
        const int type = value.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return std::nullopt;
        values[size_t(at)] = value.toDouble();
    }
    return values;
}

} // namespace

QList<SidebarNode::Ptr> Sidebar::standardRoots(const Volumes &volumes)
{
    return FolderRoots::findRoots({}, FolderRoots::current(volumes));
}

Sidebar::Sidebar(QList<SidebarNode::Ptr> roots, Volumes *volumes, QWidget *parent)
    : QWidget(parent)
    , m_volumes(volumes)
    , m_treeModel(new NavigatorModel(std::move(roots), NavigatorTree::storedSort(), this))
    , m_search(new QLineEdit(this))
    , m_split(new QSplitter(Qt::Vertical, this))
    , m_favorites(new FavoritesOutline)
    , m_tree(new NavigatorTree(m_treeModel, volumes))
    , m_projectsList(new RowList(tr("Projects")))
    , m_tasksList(new RowList(tr("Tasks")))
    , m_tagsShown(FinderTags::enabled())
{
    setAccessibleName(tr("Sidebar"));
    Finish::paintBar(this, columnColour, 0.07, false);

    m_search->setPlaceholderText(tr("Search this computer"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::returnPressed, this, &Sidebar::searched);

    m_split->setAccessibleName(tr("Navigator panes"));
    m_split->setHandleWidth(1);
    m_split->setChildrenCollapsible(false);
    // The connections below address panes by their index here. This order stays fixed when
    // setProjectEntered reorders the split, so index 1 is the favourites pane wherever it stands
    // on screen.
    m_panes = {
        new SidebarPane(projectsTitle, m_projectsList, tr("+ New")),
        new SidebarPane(favoritesTitle, m_favorites, FolderSorts::buttonTitle(Favorites::storedSort())),
        new SidebarPane(navigatorTitle, m_tree, FolderSorts::buttonTitle(NavigatorTree::storedSort())),
        new SidebarPane(tasksTitle, m_tasksList, tr("Log"), tr("Clear Done")),
    };
    for (SidebarPane *pane : m_panes) {
        pane->setMinimumHeight(smallestPane);
        m_split->addWidget(pane);
    }
    connect(m_split, &QSplitter::splitterMoved, this, &Sidebar::rememberDividers);

    connect(m_panes[0]->button(), &QPushButton::clicked, this, &Sidebar::newProjectClicked);
    connect(m_panes[1]->button(), &QPushButton::clicked, this,
            [this] { m_favorites->sortFavorites(m_panes[1]->button()); });
    connect(m_panes[2]->button(), &QPushButton::clicked, this, [this] { m_tree->sortNavigator(m_panes[2]->button()); });
    connect(m_panes[3]->button(), &QPushButton::clicked, this, [this] {
        if (onShowLog)
            onShowLog();
    });
    connect(m_panes[3]->extraButton(), &QPushButton::clicked, this, &Sidebar::clearDoneClicked);

    wireOutline(m_favorites);
    wireOutline(m_tree);
    wireProjectsList();
    wireTasksList();

    // Tags can be changed by another program while this one is in the background, so both models
    // drop theirs on each return.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            forgetFinderTags();
    });
    connect(&Defaults::standard(), &Defaults::changed, this, &Sidebar::tagsSettingChanged);
    Finish::follow(this, [this] { lookSwitched(); });
    // reloadProjects works on widgets, so delivery is asked for on the main thread, wherever the
    // change was posted.
    Notifications::center().observe(
        ProjectStore::changed, this, [this](const Notification &) { reloadProjects(); },
        Notifications::Delivery::MainThread);
    reloadProjects();
}

Sidebar::~Sidebar() = default;

// The lists report to the column's callbacks as they are when the event comes.
void Sidebar::wireOutline(FolderOutline *list)
{
    // Serves both outlines, so each callback set here must suit the favourites as well as the
    // tree.
    darken(list);
    // A double-click opens through onOpenWith when it is set, else in the current sheet.
    list->onOpenWith = [this](const QStringList &folders, bool newTab, bool withSubfolders) {
        if (onOpenWith)
            onOpenWith(folders, newTab, withSubfolders);
        else if (onOpen)
            onOpen(folders.first());
    };
    list->askProjectFolder = [this](const QString &folder) { return offerProjectFolder(folder); };
    list->validatePhotoDrop = [this](const QMimeData *drag, const QString &folder, Qt::DropActions allowed) {
        // With no validator set the drag is refused, just as dropPhotos below reports false
        // without a handler.
        return validatePhotoDrop ? validatePhotoDrop(drag, folder, allowed) : Qt::IgnoreAction;
    };
    list->dropPhotos = [this](const QMimeData *drag, const QString &folder, Qt::DropActions allowed) {
        return dropPhotos && dropPhotos(drag, folder, allowed);
    };
    list->menuFor = [this, list](const QModelIndex &row) { return folderMenu(list, row); };
}

void Sidebar::setTasks(QList<TaskRow> rows)
{
    m_tasks = std::move(rows);
    showTaskRows();
    emit tasksChanged();
}

// Replaces the row with the same key in place, so a task that reports progress keeps its position;
// a new key goes to the end. The work is done on a copy, and setTasks then stores, redraws and
// signals in one go.
void Sidebar::showTask(const TaskRow &row)
{
    QList<TaskRow> rows = m_tasks;
    const auto same = std::ranges::find(rows, row.key, &TaskRow::key);
    if (same == rows.end())
        rows.append(row);
    else
        *same = row;
    setTasks(std::move(rows));
}

void Sidebar::endTask(const QString &key)
{
    QList<TaskRow> rows = m_tasks;
    // An unknown key removes nothing, and then there is no redraw and no tasksChanged.
    if (rows.removeIf([&key](const TaskRow &row) { return row.key == key; }) > 0)
        setTasks(std::move(rows));
}

void Sidebar::setBackground(QList<TaskRow> rows)
{
    // Kept apart from m_tasks, so showTask and endTask can't replace or remove a background row.
    m_background = std::move(rows);
    showTaskRows();
    emit tasksChanged();
}

void Sidebar::setProjectEntered(bool entered)
{
    // QSplitter moves a widget it already holds instead of adding it twice. From Projects,
    // Favorites, Navigator, Tasks, entering puts Navigator at index 1 and pushes Favorites to 2;
    // leaving puts Favorites back at 1.
    m_split->insertWidget(1, pane(entered ? navigatorTitle : favoritesTitle));
    placeDividers();
}

SidebarPane *Sidebar::pane(const QString &title) const
{
    for (SidebarPane *each : m_panes)
        if (each->title() == title)
            return each;
    return nullptr;
}

// Gives the order on screen, which differs from m_panes while a project is entered. The cast
// relies on the split holding nothing but SidebarPanes.
QList<SidebarPane *> Sidebar::panesInOrder() const
{
    QList<SidebarPane *> panes;
    for (int at = 0; at < m_split->count(); ++at)
        panes.append(static_cast<SidebarPane *>(m_split->widget(at)));
    return panes;
}

void Sidebar::highlightFolder(const QString &folder)
{
    m_tree->highlightFolder(folder);
}

void Sidebar::showFolder(const QString &folder)
{
    m_tree->showFolder(folder);
}

void Sidebar::forgetFinderTags()
{
    m_treeModel->forgetFinderTags();
    m_favorites->navigatorModel()->forgetFinderTags();
}

void Sidebar::tagsSettingChanged(const QString &key)
{
    // Defaults reports every changed key, so others are dropped here, as is a write that leaves
    // the setting as it was.
    if (key != QLatin1String("navigatorFinderTags") || FinderTags::enabled() == m_tagsShown)
        return;
    // The test above found the two values different, so flipping this one makes them equal again.
    m_tagsShown = !m_tagsShown;
    forgetFinderTags();
}

void Sidebar::searched()
{
    const QString text = UnicodeText::trimBlanks(m_search->text());
    if (!text.isEmpty() && onSearch)
        onSearch(text);
}

// The bars repaint themselves; the lists change between rows and cards; an entered
// project is a view of the new look only.
void Sidebar::lookSwitched()
{
    // Rows are rebuilt first and dividers placed last, since the default first position depends on
    // the look (228 or 150) and leaving a project may change the pane order.
    showProjectRows();
    showTaskRows();
    if (!Finish::on() && isProjectEntered() && onLeaveProject)
        onLeaveProject();
    placeDividers();
}

void Sidebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_search->setGeometry(6, 6, width() - 12, 24);
    // The field ends at 30, which leaves 6 pixels beneath it in the band. The height is held at
    // zero when the column is shorter than the band.
    m_split->setGeometry(0, searchBand, width(), std::max(height() - searchBand, 0));
    // The first time the panes have room they get their places, once the split has
    // settled at its new size.
    if (!m_didSetSplit && m_split->height() > splitRoom) {
        m_didSetSplit = true;
        QTimer::singleShot(0, this, &Sidebar::placeDividers);
    }
}

// Positions are each divider's distance from the top of the split; the last is
// remembered as a distance from the bottom, so the Tasks pane keeps its height when the
// column grows.
void Sidebar::placeDividers()
{
    const int height = m_split->height();
    if (height <= splitRoom)
        return;
    // Makes rememberDividers ignore any move reported while the sizes are being set, so a clamped
    // place never overwrites the stored one.
    m_placing = true;
    const int t = m_split->handleWidth();
    const auto stored = storedDividers();
    double p0, p1, p2;
    if (!isProjectEntered() && stored) {
        // One smallest pane with its divider, 51 pixels here. Each upper limit leaves that much
        // for every pane below, and above splitRoom the lower limits can't pass the upper ones.
        // Stored 20, 60 and 170 at height 600 give 50, 101 and 430.
        const double m = t + smallestPane;
        p0 = std::min(std::max((*stored)[0], double(smallestPane)), height - 3 * m);
        p1 = std::min(std::max((*stored)[1], p0 + m), height - 2 * m);
        p2 = std::min(std::max(height - (*stored)[2], p1 + m), height - m);
    } else if (!isProjectEntered()) {
        p0 = Finish::on() ? 228 : 150;
        p1 = p0 + 110;
        p2 = height - 170;
    } else {
        p0 = 144;
        p1 = height - 250;
        p2 = height - 170;
    }
    // Positions become pane heights, each less the divider above it. 50, 101 and 430 at height 600
    // give 50, 50, 328 and 169, which with three 1-pixel dividers fill the 600.
    m_split->setSizes({qRound(p0), qRound(p1 - p0) - t, qRound(p2 - p1) - t, height - qRound(p2) - t});
    m_placing = false;
}

// Only the user's own drags reach here (the split reports no placement of ours), and
// only while the panes stand in their usual order.
void Sidebar::rememberDividers()
{
    const int height = m_split->height();
    if (!m_didSetSplit || m_placing || isProjectEntered() || m_split->count() != 4 || height <= splitRoom)
        return;
    // QRect::bottom() is the last row inside the pane, so one is added to get the divider's
    // position. Panes at 0 to 49, 51 to 100 and 102 to 429 in a height of 600 store 50, 101 and
    // 170, which placeDividers turns back into the same layout.
    const auto bottom = [this](int pane) { return double(m_split->widget(pane)->geometry().bottom() + 1); };
    Defaults::standard().setValue(dividersKey, QVariantList{bottom(0), bottom(1), height - bottom(2)});
}

int Sidebar::runAlert(const Alert &alert, QWidget *window) const
{
    // A set alertRunner takes the place of the modal dialog and isn't given the window.
    return alertRunner ? alertRunner(alert) : alert.runModal(window);
}

void Sidebar::showProblem(const QString &message) const
{
    runAlert(Alert{message, {}, {QStringLiteral("OK")}});
}

std::optional<QString> Sidebar::askName(const NamePrompt &prompt) const
{
    // The cast is needed because this method is const while the dialog takes a plain widget
    // pointer as its parent.
    return namePromptRunner ? namePromptRunner(prompt) : prompt.runModal(const_cast<Sidebar *>(this));
}

bool Sidebar::canChange(const QString &folder) const
{
    // m_volumes may be null; the shared instance then answers.
    return FolderOperations::canChange(folder, m_volumes ? *m_volumes : Volumes::shared());
}
