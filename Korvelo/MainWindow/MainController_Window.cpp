// The main window: what the controller builds, in which order, and how it wires the parts.
#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/WindowPlacement.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/PhotoDrag.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/ThumbnailOffer.h"
#include "Korvelo/MainWindow/TimeStripControl.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/Navigator/SidebarPane.h"
#include "Korvelo/Navigator/SidebarSplitView.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/SheetChrome/EmptySheet.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SheetContainer.h"
#include "Korvelo/SheetChrome/SheetLoupe.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetTabBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SheetChrome/TimeStrip.h"
#include "Korvelo/SheetChrome/WindowRoot.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>

namespace {

// The key under which the window's saved frame is looked up in the defaults.
const QString frameKey = QStringLiteral("KorveloMain");
constexpr QSize initialSize(1400, 900);
constexpr QSize smallestSize(1180, 600);
constexpr int bannerHeight = 30;

} // namespace

QList<QFont> MainController::firstWindowFonts()
{
    return {SidebarPane::titleFont(), SidebarPane::buttonFont(), SheetStatusBar::barFont(QFont::Normal),
            SheetStatusBar::barFont(QFont::DemiBold)};
}

// The folder symbol itself is dropped, so only the work of drawing it counts here. The application
// object must exist, since its pixel ratio is asked for.
void MainController::drawFirstWindowSymbols()
{
    SheetToolbar::drawSymbols();
    (void)SheetTabBar::folderSymbol(qApp->devicePixelRatio());
}

// Builds the views first, then the window, then puts the views into their containers and wires
// them. Views are made without a parent and owned once a container takes them in. Run it once: a
// second run would make a new set of views and connect the signals again.
void MainController::buildWindow()
{
    // Owned here and handed on through setPipeline() further down, which must happen before
    // wireSheetViews() uses m_pipeline.
    m_ownPipeline = std::make_unique<ImagePipeline>();
    m_views.timeStrip = new TimeStrip;
    m_views.timeStrip->hide();
    auto *grid = new GridView;
    m_views.bannerLabel = new QLabel;
    m_views.tabBar = new SheetTabBar;
    m_views.sheetLoupe = new SheetLoupe;
    m_views.emptySheet = new EmptySheet;
    m_views.toolbar = new SheetToolbar;
    m_views.navigator = new Sidebar(Sidebar::standardRoots(Volumes::shared()), &Volumes::shared());
    m_views.statusBar = new SheetStatusBar;

    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Korvelo"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.09f, 0.09f, 0.09f));
    m_window->setPalette(palette);
    m_window->setMinimumSize(smallestSize);
    WindowPlacement::place(*m_window, initialSize, Defaults::standard().dataValue(frameKey));
    // Lets eventFilter() see the window's Close event, from which the tabs learn that the window
    // is going.
    m_window->installEventFilter(this);

    m_views.sheet = new SheetContainer;
    m_views.sheet->setTabs(m_views.tabBar);
    m_views.sheet->setToolbar(m_views.toolbar);
    m_views.sheet->setTimeStrip(m_views.timeStrip);
    m_views.reviewBar = new ReviewBar;
    m_views.sheet->setReviewBar(m_views.reviewBar);
    // SelectsReview is made afresh for each click, so anything that must last between clicks lives
    // in selectsHost().
    connect(m_views.reviewBar->done(), &QPushButton::clicked, this, [this] { SelectsReview(selectsHost()).allReviewed(); });
    m_views.sheet->setOfferBar(m_thumbOffer);

    m_views.sidebarSplit = new SidebarSplitView(m_views.navigator, m_views.sheet);
    m_views.sidebarSplit->setAccessibleName(QStringLiteral("Navigator and sheet"));
    m_views.windowRoot = new WindowRoot(m_views.sidebarSplit, m_views.statusBar);
    m_window->setCentralWidget(m_views.windowRoot);

    wireNavigator();
    // Both are body views, and showTab() hides the grid for a tab without a library and the empty
    // sheet for one with it.
    m_views.sheet->setBody({grid, m_views.emptySheet});
    // Not a body view: the magnifier is a lens the size of its own, laid where the press is.
    m_views.sheetLoupe->setParent(m_views.sheet);
    // The grid and the pipeline must be set before wireSheetViews(), which puts callbacks on
    // m_grid and m_pipeline.
    setGrid(grid);
    setPipeline(m_ownPipeline.get());
    wireSheetViews();

    QFont font = m_views.bannerLabel->font();
    font.setPointSize(13);
    font.setWeight(QFont::DemiBold);
    m_views.bannerLabel->setFont(font);
    m_views.bannerLabel->setWordWrap(true);
    // Without this the label would not paint its background, and the colour that showBannerLabel()
    // puts into the palette would not be seen.
    m_views.bannerLabel->setAutoFillBackground(true);
    m_views.bannerLabel->setAccessibleName(QStringLiteral("Banner"));
    // A child of the sheet but not one of its body views: showBannerLabel() places it by hand over
    // the top of the grid.
    m_views.bannerLabel->setParent(m_views.sheet);
    m_views.bannerLabel->hide();
    // The banner follows the grid, so eventFilter() must hear of the grid's moves and changes of
    // size.
    grid->installEventFilter(this);
    connect(m_roles.windowMessages.get(), &WindowMessages::bannerChanged, this, &MainController::showBannerLabel);
    sheetTabs().refreshTabBar();
}

// The controller and the data source must hold the same grid, so set it here and not through
// m_grid alone.
void MainController::setGrid(GridView *grid)
{
    m_grid = grid;
    sheetDataSource().setGrid(grid);
}

// Connects the navigator to the objects that do the work. The callbacks that need the controller
// hold it through a QPointer and do nothing, or refuse, once it is gone.
void MainController::wireNavigator()
{
    const QPointer<MainController> self(this);
    m_views.navigator->onOpen = [self](const QString &folder) {
        if (!self)
            return;
        // The third and fourth arguments are the new tab and the subfolders, as onOpenWith shows:
        // a plain open stays in the current tab and leaves subfolders out.
        self->sheetTabs().open({folder}, true, false, false, false);
        self->sheetTabs().focusSheetSoon();
    };
    m_views.navigator->onOpenWith = [self](const QStringList &folders, bool newTab, bool withSubfolders) {
        if (!self)
            return;
        self->sheetTabs().open(folders, true, newTab, withSubfolders, false);
        self->sheetTabs().focusSheetSoon();
    };
    m_views.navigator->onSearch = [self](const QString &text) {
        if (self)
            self->findCommands().searchMyMac(text);
    };
    m_views.navigator->onBuildThumbnails = [self](const QStringList &folders, bool withSubfolders) {
        if (self)
            self->thumbnailOffer().buildThumbnails(folders, withSubfolders);
    };
    m_views.navigator->onSpaceSaver = [self](const QStringList &folders, bool withSubfolders) {
        if (self)
            SpaceSaverCommand(self->commandNeighbours()).folders(folders, withSubfolders);
    };
    m_views.navigator->onFolderMoved = [self](const QString &folder, const std::optional<QString> &now) {
        if (self)
            self->folderChanges().folderMoved(folder, now);
    };
    m_views.navigator->onAddToSheet = [self](const QStringList &folders) {
        if (self)
            self->folderChanges().addFolders(folders);
    };
    // Works out the operation in the same way as dropPhotos, so what the drag offers over a folder
    // agrees with what the drop then does. Without a controller the drop is refused.
    m_views.navigator->validatePhotoDrop = [self](const QMimeData *drag, const QString &folder, Qt::DropActions allowed) {
        return self ? self->folderChanges().photoDropOperation(self->folderChanges().photosInDrag(PhotoDrag::paths(drag)), folder, allowed)
                    : Qt::IgnoreAction;
    };
    m_views.navigator->dropPhotos = [self](const QMimeData *drag, const QString &folder, Qt::DropActions allowed) {
        if (!self)
            return false;
        const QList<Photo> photos = self->folderChanges().photosInDrag(PhotoDrag::paths(drag));
        // Decided again at the drop and not remembered from the drag. IgnoreAction leaves the
        // files alone and returns false; MoveAction moves them, and any other action is passed on
        // as not a move.
        const Qt::DropAction action = self->folderChanges().photoDropOperation(photos, folder, allowed);
        if (action == Qt::IgnoreAction)
            return false;
        self->folderChanges().performPhotoDrop(photos, folder, action == Qt::MoveAction, nullptr);
        return true;
    };
    m_views.navigator->onPasteInto = [self](const QString &folder) {
        if (self)
            self->folderChanges().pasteFiles(folder);
    };
    // A static function, so it needs no controller and no guard.
    m_views.navigator->pasteCount = &FolderChanges::pasteCount;
    projectsAndPeople().wireProjectRows();
}

// Connects the sheet's views, the watch, the pipeline and the notifications. It needs m_grid and
// m_pipeline set, so it runs after setGrid() and setPipeline().
void MainController::wireSheetViews()
{
    const QPointer<MainController> self(this);
    // Folders dropped on the empty sheet are opened in the current tab, while those dropped on the
    // sheet container below are added to the sheet.
    m_views.emptySheet->onDropFolder = [self](const QStringList &folders) {
        if (self)
            self->sheetTabs().open(folders, true, false, false, false);
    };
    m_views.sheet->onDropFolders = [self](const QStringList &folders) {
        if (self)
            self->folderChanges().addFolders(folders);
    };
    // The result tells the view whether the files were taken; without a controller it is false.
    m_views.sheet->onDropFiles = [self](const QStringList &files) { return self && self->folderChanges().dropFiles(files); };
    m_views.timeStrip->onChange = [self](const std::optional<SheetFilter::TimeRange> &range) {
        if (self)
            self->timeStripControl().timeRangeChosen(range);
    };
    // Set once for all tabs, since handOverWatch() changes only what is watched and not who is
    // told.
    m_sheetWatch.onChange = [self](const QSet<QString> &files) {
        if (self)
            self->folderChanges().folderChanged(files);
    };
    // The receiver is the role object itself, so Qt drops the connection when that object is
    // destroyed.
    connect(&Volumes::shared(), &Volumes::mounted, m_roles.folderChanges.get(), &FolderChanges::driveMounted);
    m_views.emptySheet->onOpenFolder = [self] {
        if (self)
            self->sheetTabs().pickFolderForTab(false);
    };
    // Clicking the tab that is already selected asks for a folder, but only if the tab has no
    // library yet. The index is checked against the list before it is used.
    m_views.tabBar->onReselect = [self](int index) {
        if (self && index >= 0 && index < self->sheetTabs().tabs().size() && !self->sheetTabs().tabs()[index]->library)
            self->sheetTabs().pickFolderForTab(false);
    };
    sheetMagnifier().wireMagnifier();
    m_views.tabBar->onSelect = [self](int index) {
        if (self)
            self->sheetTabs().selectTab(index);
    };
    m_views.tabBar->onClose = [self](int index) {
        if (self)
            self->sheetTabs().closeTab(index);
    };
    m_views.tabBar->onNew = [self] {
        if (self)
            self->sheetTabs().newTab();
    };
    m_views.tabBar->onMenuAction = [self](int index, const QString &title) {
        if (self)
            self->sheetTabs().tabMenuAction(index, title);
    };
    m_grid->onDoubleClick = [self](int item) {
        if (self)
            self->previewWiring().showLoupe(item);
    };
    // The pipeline reports the file by name, and sidecarEdited() decides what in the window has to
    // be refreshed.
    m_pipeline->setOnSidecarEdited([self](const QString &file) {
        if (self)
            self->sidecarEdited(file);
    });
    // Both observers touch widgets, which Qt allows only on the main thread, so they ask for
    // delivery there. A change of finish needs only a repaint, while a change of look is applied
    // by the grid.
    Notifications::center().observe(
        Finish::changed, this, [self](const Notification &) {
            if (self)
                self->m_window->update();
        },
        Notifications::Delivery::MainThread);
    Notifications::center().observe(
        SheetLook::changed, this, [self](const Notification &) {
            if (self)
                self->m_grid->applyLook();
        },
        Notifications::Delivery::MainThread);
}

// Refreshes only what is showing the file: its thumbnail if it has a position in the sheet, and
// the loupe if it is open on that very photo. A photo left out by the filter causes no thumbnail
// request.
void MainController::sidecarEdited(const QString &file)
{
    if (!m_library)
        return;
    if (m_place.visiblePosition(file))
        m_pipeline->requestThumb(file);
    const std::optional<int> current = m_place.currentPhoto();
    // The current photo is tested before its index is used, since there may be none even in loupe
    // mode.
    if (m_place.mode() == Mode::loupe && current && m_library->photos().at(*current).url() == file)
        previewWiring().refreshLoupe();
}

// Only listens. QObject::eventFilter() returns false, so the close, move or resize still reaches
// its widget afterwards.
bool MainController::eventFilter(QObject *watched, QEvent *event)
{
    // The tabs are told before the window itself handles the event, while its views are still in
    // place.
    if (watched == m_window.get() && event->type() == QEvent::Close)
        sheetTabs().windowWillClose();
    // The event's type first: a grid being destroyed still sends events, and reading the
    // guarded pointer then would treat a plain QWidget as the grid.
    else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched == m_grid)
        showBannerLabel();
    return QObject::eventFilter(watched, event);
}

// Brings the label fully in line with the current banner: text, colours, place and visibility. It
// runs for a changed banner and for a moved or resized grid alike, so it must be harmless to
// repeat.
void MainController::showBannerLabel()
{
    m_views.bannerLabel->setText(m_roles.windowMessages->banner().text);
    // A label's text reaches screen readers only as its name.
    m_views.bannerLabel->setAccessibleName(m_roles.windowMessages->banner().text.trimmed());
    QPalette palette = m_views.bannerLabel->palette();
    palette.setColor(QPalette::Window, m_roles.windowMessages->banner().color);
    palette.setColor(QPalette::WindowText, Qt::white);
    m_views.bannerLabel->setPalette(palette);
    // The grid's geometry is used as it is for a child of the sheet, so the grid must be laid out
    // in the sheet's own coordinates. A grid at (0, 80), 900 wide, gives a banner at (0, 80) of
    // 900 by 30.
    const QRect grid = m_grid->geometry();
    m_views.bannerLabel->setGeometry(grid.left(), grid.top(), grid.width(), bannerHeight);
    m_views.bannerLabel->setVisible(m_roles.windowMessages->banner().shown);
    // The label overlaps the grid, so it has to be above it in the stacking order to be seen.
    m_views.bannerLabel->raise();
}

