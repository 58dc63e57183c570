// The program's windows on the two screens most photographers use, a laptop's 1366 x 768
// and a desktop's 1920 x 1080, as a desktop shows them: framed by a window manager with a
// title bar, beside a panel along the screen's foot. Each window and sheet is opened as a
// user opens it and left where and as large as the program makes it, then read for a frame
// past the screen's free area, words cut short, controls lying over each other or past the
// window's edges and content reached only by scrolling sideways. The suite runs once on
// each screen (tests/CMakeLists.txt). With KORVELO_SCREENS_DIR set, each window's picture is
// kept there (the pictures in docs/DEVELOPING.md).
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr int photoCount = 3;

// The screen the session gives the suite, and what is free of the panel along its foot.
QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString sizeName()
{
    return QStringLiteral("%1x%2").arg(screenSize().width()).arg(screenSize().height());
}

// The borders the window manager gave `window`, as the X server holds them
// (_NET_FRAME_EXTENTS: left, right, top, bottom); none before it framed the window.
QMargins serverFrameExtents(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    xprop.waitForFinished();
    const QByteArray answer = xprop.readAllStandardOutput();
    const QList<QByteArray> sides = answer.mid(answer.indexOf('=') + 1).split(',');
    if (!answer.contains('=') || sides.size() != 4)
        return {};
    return {sides[0].trimmed().toInt(), sides[2].trimmed().toInt(), sides[1].trimmed().toInt(), sides[3].trimmed().toInt()};
}

// The frame of `window` on the screen. Qt measures its own copy when the X server tells it
// of a change and, on a busy machine, may keep one it measured a moment before the window
// manager's frame arrived; the server's borders around Qt's window then say where it is.
QRect frameOf(const QWidget &window)
{
    const QRect measured = window.frameGeometry();
    return measured.size() != window.size() ? measured : window.geometry().marginsAdded(serverFrameExtents(window));
}

// Whether the window manager has put its frame around `window`.
bool framed(const QWidget &window)
{
    return frameOf(window).size() != window.size();
}

// A window shown since `before`, the kind a window manager frames: no menu or tooltip.
QWidget *newlyShown(const QWidgetList &before)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && !before.contains(window) && type != Qt::Popup && type != Qt::ToolTip)
            return window;
    }
    return nullptr;
}

// The X server's parent of `window`: the root until a window manager frames it.
std::string parentOnTheServer(const QWidget &window)
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window.winId())});
    tree.waitForFinished();
    for (const QByteArray &line : tree.readAllStandardOutput().split('\n'))
        if (line.contains("Parent window id"))
            return line.trimmed().toStdString();
    return "no parent read";
}

// Qt measures a window's frame when the server tells it of a change, and may have measured
// it a moment before the window manager's frame arrived; the next notice measures it again.
// A request that changes nothing makes the window manager send one (as ICCCM asks), so a
// window still bare three seconds after it showed is asked for one, every three seconds.
void askForAConfigureNotice(const QWidget &window, QElapsedTimer &bare)
{
    if (!bare.isValid()) {
        bare.start();
        return;
    }
    if (bare.elapsed() < 3000)
        return;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(window.winId()),
                                                  QString::number(window.width()), QString::number(window.height())});
    bare.restart();
}

// What a failed wait saw of the window it waited for.
std::string seen(const QWidget *window)
{
    if (!window)
        return "no new window";
    const QWindow *handle = window->windowHandle();
    return QStringLiteral("\"%1\" (%2) exposed %3, frame %4x%5 around %6x%7")
                          .arg(window->windowTitle(), QString::fromLatin1(window->metaObject()->className()))
                          .arg(handle && handle->isExposed())
                          .arg(frameOf(*window).width())
                          .arg(frameOf(*window).height())
                          .arg(window->width())
                          .arg(window->height())
               .toStdString()
           + " " + parentOnTheServer(*window);
}

// The words the frame of `window` gives a failed check.
std::string where(const QWidget &window)
{
    const QRect frame = frameOf(window);
    const QRect free = available();
    return QStringLiteral("frame %1,%2 %3x%4, free area %5,%6 %7x%8")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(free.x()).arg(free.y()).arg(free.width()).arg(free.height())
        .toStdString();
}

class WindowsAtScreenSize : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(screenSize() == QSize(1366, 768) || screenSize() == QSize(1920, 1080)) << qPrintable(sizeName());
        ASSERT_LT(available().height(), screenSize().height()) << "no panel: the window manager left the whole screen free";
        ProjectStore::setCurrent(std::nullopt);
        // The look and icon theme the program takes as its launch finishes.
        DarkAppearance::apply(*qApp);
        // Opening a folder asks nothing: the sheet shows its photos one by one.
        Defaults::standard().setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        main().windowMessages().setAlertRunner([](const Alert &) { return 0; });
        writePhotos(root.path());
    }

    MainController &main() { return delegate.main(); }

    static void writePhotos(const QString &folder)
    {
        Fixtures::JpegFields fields;
        fields.size = {640, 480};
        for (int i = 1; i <= photoCount; ++i)
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QChar(u'0')), fields);
    }

    // The main window as it opens, the photos of `folder` in its sheet, two of them chosen.
    void showSheet(const QString &folder)
    {
        main().sheetTabs().newTab();
        main().sheetTabs().open({folder}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return main().library() && main().sheetDataSource().numberOfItems() == photoCount; }));
        // Their capture times read, as the clock and time tools ask first (on a busy machine
        // they come a while after the cells).
        ASSERT_TRUE(Wait::until([&] {
            const auto &infos = main().library()->infos();
            return std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
        }, 60s));
        ASSERT_NO_FATAL_FAILURE(show(*main().window()));
        main().grid()->setSelection({0, 1});
        main().didSelectItems({0, 1});
    }
    void showSheet() { showSheet(root.path()); }

    // `window` shown where and as large as the program places it, framed.
    static void show(QWidget &window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(Wait::until([&] { return framed(window); })) << "no window manager framed the window";
        settle(window);
    }

    // The window manager's frame and the program's fitting to it, once they have come
    // (or a generous while without).
    static void settle(const QWidget &window)
    {
        Wait::until([&] { return available().contains(frameOf(window)); }, 5s);
        QApplication::processEvents();
    }

    // The whole frame of `window` inside the screen's free area, nothing in it cut or out
    // of reach; its picture kept as `name`, when named.
    static void expectFits(QWidget &window, const QString &name = {})
    {
        QApplication::processEvents();
        // Words that arrived meanwhile (a size measured in the background) laid out, as
        // the next turn of the event loop shows them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!name.isEmpty())
            WindowFit::keepPicture(window, name + QLatin1Char('-') + sizeName());
        // A maximised window's borders lie past the screen's edge, as window managers
        // leave them: its content fills the free area.
        const QRect shown = window.isMaximized() ? window.geometry() : frameOf(window);
        EXPECT_TRUE(available().contains(shown)) << where(window) << ": past the screen's free area";
        const QStringList faults = WindowFit::faults(window, screenSize());
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }

    // The window or sheet that `open` brings up, checked as it opened (expectFits) and then
    // closed: also one asking modally, checked from inside its own event loop.
    static void expectOpenedFits(const std::function<void()> &open, const QString &picture = {})
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        bool checked = false;
        QTimer look;
        look.setInterval(20);
        QElapsedTimer bare;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget *window = newlyShown(before);
            if (!window || !window->windowHandle() || !window->windowHandle()->isExposed())
                return;
            if (!framed(*window)) {
                askForAConfigureNotice(*window, bare);
                return;
            }
            look.stop();
            settle(*window);
            expectFits(*window, picture);
            checked = true;
            window->close();
        });
        look.start();
        open();
        EXPECT_TRUE(Wait::until([&] { return checked; }, 30s)) << "nothing opened: " << seen(newlyShown(before));
        QApplication::processEvents();
    }

    // The shown control of `window` whose accessible name is `name`.
    static QWidget *shownNamed(const QWidget &window, const QString &name)
    {
        for (QWidget *control : window.findChildren<QWidget *>())
            if (control->accessibleName() == name && control->isVisibleTo(&window))
                return control;
        return nullptr;
    }

    // The dialog that `open` brings up, once it is on the screen; none when nothing opened.
    static QDialog *opened(const std::function<void()> &open)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        QDialog *dialog = nullptr;
        Wait::until([&] { return (dialog = qobject_cast<QDialog *>(newlyShown(before))) != nullptr; });
        if (dialog && !QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    // The controls named, each seen as `window` opened, before anything was scrolled.
    static void expectSeen(const QWidget &window, const QStringList &names)
    {
        for (const QString &name : names) {
            SCOPED_TRACE(qPrintable(name));
            const QWidget *control = shownNamed(window, name);
            ASSERT_NE(control, nullptr) << "not shown";
            EXPECT_TRUE(WindowFit::seenWithoutScrolling(*control, window)) << "only reached by scrolling";
        }
    }

    // A one-day project from `firstDay`, its folder made and its file saved.
    Project summit(const QDateTime &firstDay)
    {
        Project project;
        project.name = QStringLiteral("Summit");
        project.folder = root.filePath(project.name);
        project.firstDay = firstDay;
        project.days = 1;
        QDir().mkpath(project.folder);
        project.save();
        return project;
    }

    // Runs `command` as a user choosing it does: from the menu bar, or else from the
    // photos' own menu, which sends its commands the same way.
    void choose(const QString &command)
    {
        for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
            if (item->command() == command) {
                ASSERT_TRUE(item->isEnabled()) << qPrintable(command) << ": " << qPrintable(item->statusTip());
                item->trigger();
                return;
            }
        ASSERT_TRUE(AppDelegate::answers(command)) << "nothing answers " << qPrintable(command);
        const CommandAction item(command, command, 0, nullptr);
        delegate.perform(item);
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

class EachOfTheWindows;

// A window or sheet a user opens over the sheet of photos, two of them chosen: the photos
// in a project's folder where it needs one.
struct Opening
{
    const char *name;
    bool inProject;
    std::function<void(EachOfTheWindows &)> open;
    // The name its picture is kept under (docs/DEVELOPING.md), when one is.
    const char *picture = nullptr;
    // What the user opens first, from which this one opens: itself checked elsewhere.
    std::function<void(EachOfTheWindows &)> before = {};
};

// A failed row names itself.
void PrintTo(const Opening &opening, std::ostream *out)
{
    *out << opening.name;
}

class EachOfTheWindows : public WindowsAtScreenSize, public testing::WithParamInterface<Opening>
{
public:
    using WindowsAtScreenSize::choose;
    using WindowsAtScreenSize::main;

    // Clicks the shown button named `name`, once one shows.
    static void pressShown(const QString &name)
    {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(Wait::until([&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    if (auto *found = named<QAbstractButton>(window, name); found && found->isVisible())
                        button = found;
            return button != nullptr;
        })) << qPrintable(name) << " not shown";
        button->click();
    }
};

Opening command(const char *name, const char *command, bool inProject = false)
{
    return {name, inProject, [command](EachOfTheWindows &test) { test.choose(QString::fromLatin1(command)); }};
}

const Opening openings[] = {
    // The photos' sheets.
    command("Rename", "renamePhotos"),
    command("CopyMove", "copyMovePhotos"),
    command("Email", "emailPhotos"),
    command("Print", "printPhotos"),
    command("SlideShow", "slideShow"),
    command("Export", "exportPhotos"),
    command("CopyToSelects", "copyToSelects"),
    command("AdjustTimes", "toolTimes"),
    command("Resolution", "toolResolution"),
    command("Remap", "toolRemapToRating"),
    command("SetGPS", "toolSetGPS"),
    command("SyncClocks", "toolSyncClocks"),
    command("NewProject", "newProject"),
    command("NewWeddingProject", "newWeddingProject"),
    command("Upload", "uploadPhotos"),
    command("SpaceSaver", "spaceSaverSelected"),
    command("CheckTheCrop", "shareForSocial"),
    command("SendToLiveRequests", "sendToLiveRequests", true),
    // As the project's Edit button in the navigator opens it.
    {"EditProject", true,
     [](EachOfTheWindows &test) { test.main().projectsAndPeople().showEditProject(*ProjectStore::current()); }},
    // As the status bar's backup line opens it.
    {"BackupLog", false, [](EachOfTheWindows &test) { test.main().backgroundStatus().showBackupLog(); },
     "backup-log"},
    // The windows apart from the main one.
    command("Find", "find"),
    command("FindAndReplace", "findReplace"),
    command("Ingest", "openIngest"),
    command("IngestVideo", "openVideoIngest"),
    command("Template", "showTemplate"),
    // As the ingest window's template button opens it.
    {"IngestTemplate", false, [](EachOfTheWindows &test) { test.main().metadataPanels().showIngestTemplate(true); }},
    command("Info", "showInfo"),
    command("Keywords", "showKeywords"),
    command("StructuredKeywords", "showStructured"),
    command("CodeReplacements", "setCodes"),
    command("SequenceVariable", "setSequence"),
    command("UserVariables", "setUserVariables"),
    command("CustomSorts", "editCustomSorts"),
    command("KeyboardShortcuts", "showShortcuts"),
    command("CameraClock", "toolClock"),
    command("CredentialsCertificate", "showCredentialsCertificate"),
    command("SearchThisComputer", "findOnMac"),
    command("People", "showPeople"),
    // As the New Project sheet's Set Up Folders… opens it.
    {.name = "FolderOrganiser",
     .inProject = false,
     .open = [](EachOfTheWindows &test) { test.pressShown(QStringLiteral("Set Up Folders\u2026")); },
     .before = [](EachOfTheWindows &test) { test.choose(QStringLiteral("newProject")); }},
    command("Settings", "showPreferences"),
    command("Preview", "preview"),
    command("Welcome", "showWelcome"),
    command("OpenFolder", "openFolder"),
};

} // namespace

// Each window and sheet, as it opens over the main window as that opens.
TEST_P(EachOfTheWindows, OpensInsideTheScreenAndFits)
{
    delegate.buildMenu();
    if (GetParam().inProject) {
        const Project project = summit(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
        writePhotos(project.folder);
        ProjectStore::setCurrent(project);
        ASSERT_NO_FATAL_FAILURE(showSheet(project.folder));
    } else {
        ASSERT_NO_FATAL_FAILURE(showSheet());
    }
    if (GetParam().before) {
        const QWidgetList shown = QApplication::topLevelWidgets();
        GetParam().before(*this);
        ASSERT_TRUE(Wait::until([&] {
            const QWidget *first = newlyShown(shown);
            return first && first->windowHandle() && first->windowHandle()->isExposed();
        })) << "nothing opened first";
    }
    expectOpenedFits([&] { GetParam().open(*this); }, QString::fromLatin1(GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(WindowsAtScreenSize, EachOfTheWindows, testing::ValuesIn(openings),
                         [](const testing::TestParamInfo<Opening> &info) { return std::string(info.param.name); });

TEST_F(WindowsAtScreenSize, TheMainWindowsSheetAndHomeScreenFit)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    expectFits(*main().window());
    main().window()->showMaximized();
    ASSERT_TRUE(Wait::until([&] {
        return main().window()->isMaximized() && main().window()->width() == available().width();
    })) << where(*main().window());
    expectFits(*main().window(), QStringLiteral("main"));
    delegate.showHome();
    expectFits(*main().window(), QStringLiteral("home"));
}

TEST_F(WindowsAtScreenSize, TheIngestWindowFits)
{
    IngestWindow window{QStringList()};
    ASSERT_NO_FATAL_FAILURE(show(window));
    expectFits(window, QStringLiteral("ingest"));
}

TEST_F(WindowsAtScreenSize, TheSettingsWindowFits)
{
    emit main().preferencesRequested();
    HostedWindow *settings = nullptr;
    ASSERT_TRUE(Wait::until([&] {
        for (HostedWindow *window : main().panelWindows().panels) {
            if (window->windowTitle() == QStringLiteral("Settings"))
                settings = window;
        }
        return settings != nullptr;
    }));
    ASSERT_NO_FATAL_FAILURE(show(*settings));
    expectFits(*settings, QStringLiteral("settings"));

    // Every page, as the list down the left shows them one by one.
    auto *view = settings->findChild<PreferencesView *>();
    ASSERT_NE(view, nullptr);
    const auto expectEveryPageFits = [&] {
        for (SettingsPage page : SettingsPages::allCases()) {
            view->setPage(page);
            SCOPED_TRACE(qPrintable(SettingsPages::title(page)));
            expectFits(*settings);
        }
    };
    expectEveryPageFits();

    // Made as small as the window lets a user make it.
    settings->resize(settings->minimumSizeHint().expandedTo(settings->minimumSize()));
    QApplication::processEvents();
    SCOPED_TRACE("at its smallest size");
    expectEveryPageFits();
}

TEST_F(WindowsAtScreenSize, TheInfoWindowFits)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    main().grid()->setSelection({0});
    main().metadataPanels().showInfo();
    HostedWindow *info = main().metadataPanels().infoWindow();
    ASSERT_NE(info, nullptr);
    ASSERT_NO_FATAL_FAILURE(show(*info));
    // The photo's empty Date Created offers its capture time, read whole.
    const QLineEdit *dateCreated = nullptr;
    for (const QLineEdit *field : info->findChildren<QLineEdit *>())
        if (field->accessibleName() == QStringLiteral("Date Created"))
            dateCreated = field;
    ASSERT_NE(dateCreated, nullptr);
    EXPECT_FALSE(dateCreated->placeholderText().isEmpty()) << "no capture time offered";
    expectFits(*info, QStringLiteral("info"));

    // Customising shows each field's label beside a stand-in for its box.
    QAbstractButton *customise = withText<QAbstractButton>(*info, QStringLiteral("Customise"));
    ASSERT_NE(customise, nullptr);
    customise->click();
    expectFits(*info);
}

TEST_F(WindowsAtScreenSize, ThePreviewWindowFits)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    main().previewWiring().showLoupe(0);
    PreviewWindow *preview = main().preview();
    ASSERT_NO_FATAL_FAILURE(show(*preview));
    expectFits(*preview, QStringLiteral("preview"));
}

// What a user must see before starting, without scrolling: where a new project's backups
// go, and that one press names every camera of a card, however many the card holds.
TEST_F(WindowsAtScreenSize, WhereBackupsGoAndWhoseCamerasAreSeenWithoutScrolling)
{
    delegate.buildMenu();
    ASSERT_NO_FATAL_FAILURE(showSheet());
    {
        SCOPED_TRACE("New Project");
        QDialog *sheet = opened([&] { choose(QStringLiteral("newProject")); });
        ASSERT_NE(sheet, nullptr) << "nothing opened";
        expectSeen(*sheet, {QStringLiteral("Back up every photo as it's copied"), QStringLiteral("Backup folder")});
        sheet->close();
    }

    SCOPED_TRACE("Project ingest of a card of fourteen cameras nobody owns");
    const Project project = summit(QDateTime(QDate(2024, 6, 14), QTime(0, 0)));
    const QString card = root.filePath(QStringLiteral("CARD/DCIM/100MIXED"));
    ASSERT_TRUE(QDir().mkpath(card));
    // A busy day's second shooters: more cameras than the window shows rows for.
    const QStringList models{"Canon EOS R5", "Canon EOS R6", "Canon EOS R3", "Canon EOS R8", "Canon EOS 5D",
                             "NIKON Z 9",    "NIKON Z 8",    "NIKON Z 6",    "NIKON D850",   "ILCE-7M4",
                             "ILCE-1",       "ILCE-9",       "X-T5",         "X-H2"};
    for (qsizetype at = 0; at < models.size(); ++at) {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = QStringLiteral("2024:06:14 10:00:%1").arg(at, 2, 10, QChar(u'0'));
        fields.model = models[at];
        Fixtures::writeJpeg(card, QStringLiteral("IMG_%1.JPG").arg(at + 1, 4, 10, QChar(u'0')), fields);
    }
    IngestWindow window{QStringList()};
    window.model().setProject(project);
    ASSERT_TRUE(Wait::until([&] { return window.wizard() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(show(window));
    window.model().addSource(root.filePath(QStringLiteral("CARD")), false, std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return shownNamed(window, QStringLiteral("All mine")); }, std::chrono::seconds(30)));
    QApplication::processEvents();
    WindowFit::keepPicture(window, QStringLiteral("ingest-cameras-") + sizeName());
    expectSeen(window, {QStringLiteral("All mine")});
}

// The ingest of a project, laid out as its steps, and the sheet of the cameras it knows.
TEST_F(WindowsAtScreenSize, TheProjectIngestAndItsCamerasSheetFit)
{
    const Project project = summit(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
    IngestWindow window{QStringList()};
    window.model().setProject(project);
    ASSERT_TRUE(Wait::until([&] { return window.wizard() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(show(window));
    expectFits(window);
    expectOpenedFits([&] { window.wizard()->openCameras(); }, QStringLiteral("cameras"));
}
