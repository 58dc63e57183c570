// The program's windows on the two screens most photographers use, a laptop's 1366 x 768
// and a desktop's 1920 x 1080: each window opened as a user opens it and sized as that
// screen allows, each dialog and sheet where it opens over the window that fills the
// screen, then read for words cut short, controls lying over each other or past the
// window's edges and content reached only by scrolling sideways. With KORVELO_SCREENS_DIR
// set, each window's picture is kept there (the pictures in docs/DEVELOPING.md).
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"
#include "Korvelo/Common/DarkAppearance.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/IngestWindow/IngestWizardView.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SettingsWindow/SettingsPage.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int photoCount = 3;

class WindowsAtScreenSize : public testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The look and icon theme the program takes as its launch finishes.
        DarkAppearance::apply(*qApp);
        // Opening a folder asks nothing: the sheet shows its photos one by one.
        Defaults::standard().setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        main().windowMessages().setAlertRunner([](const Alert &) { return 0; });
        Fixtures::JpegFields fields;
        fields.size = {640, 480};
        for (int i = 1; i <= photoCount; ++i)
            Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QChar(u'0')), fields);
    }

    MainController &main() { return delegate.main(); }
    QSize screen() const { return GetParam(); }
    QString sizeName() const { return QStringLiteral("%1x%2").arg(screen().width()).arg(screen().height()); }

    // The main window filling the screen, the folder of photos open in its sheet.
    void showSheet()
    {
        main().sheetTabs().newTab();
        main().sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return main().library() && main().sheetDataSource().numberOfItems() == photoCount; }));
        show(*main().window(), true);
    }

    // `window` shown, sized for the screen and laid out.
    void show(QWidget &window, bool fill)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        WindowFit::sizeForScreen(window, screen(), fill);
        ASSERT_TRUE(Wait::until([&] { return window.size().boundedTo(screen()) == window.size(); }));
        QApplication::processEvents();
    }

    // Nothing in `window` cut or out of reach; its picture kept as `name`, when named.
    void expectFits(QWidget &window, const QString &name = {})
    {
        QApplication::processEvents();
        // Words that arrived meanwhile (a size measured in the background) laid out, as
        // the next turn of the event loop shows them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!name.isEmpty())
            WindowFit::keepPicture(window, name + QLatin1Char('-') + sizeName());
        const QStringList faults = WindowFit::faults(window, screen());
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }

    // The dialog that `open` brings up, once it is on the screen; none when nothing opened.
    static QDialog *opened(const std::function<void()> &open)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        QDialog *dialog = nullptr;
        Wait::until([&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *shown = qobject_cast<QDialog *>(window); shown && shown->isVisible() && !before.contains(shown))
                    dialog = shown;
            return dialog != nullptr;
        });
        if (dialog && !QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    // The shown control of `window` whose accessible name is `name`.
    static QWidget *shownNamed(const QWidget &window, const QString &name)
    {
        for (QWidget *control : window.findChildren<QWidget *>())
            if (control->accessibleName() == name && control->isVisibleTo(&window))
                return control;
        return nullptr;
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

    // The dialog that `open` brings up over the window filling the screen, checked where it
    // opened: inside the screen's free area, nothing in it cut; closed afterwards. Its
    // picture kept as `picture`, when named.
    void expectDialogFits(const std::function<void()> &open, const QString &name, const QString &picture = {})
    {
        SCOPED_TRACE(qPrintable(name));
        QDialog *dialog = opened(open);
        ASSERT_NE(dialog, nullptr) << "nothing opened";
        const QRect free = QRect(QPoint(), screen()) & dialog->screen()->availableGeometry();
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(free.contains(frame)) << "opens at " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                          << frame.height() << ", past the screen's edge";
        expectFits(*dialog, picture);
        dialog->close();
        QApplication::processEvents();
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

    // Runs the menu item that sends `command`, as a user choosing it does.
    void choose(const QString &command)
    {
        for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
            if (item->command() == command) {
                item->trigger();
                return;
            }
        ADD_FAILURE() << "no menu item sends " << command.toStdString();
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_P(WindowsAtScreenSize, TheMainWindowsSheetAndHomeScreenFit)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    expectFits(*main().window(), QStringLiteral("main"));
    delegate.showHome();
    expectFits(*main().window(), QStringLiteral("home"));
}

TEST_P(WindowsAtScreenSize, TheIngestWindowFits)
{
    IngestWindow window{QStringList()};
    ASSERT_NO_FATAL_FAILURE(show(window, false));
    expectFits(window, QStringLiteral("ingest"));
}

TEST_P(WindowsAtScreenSize, TheSettingsWindowFits)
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
    ASSERT_NO_FATAL_FAILURE(show(*settings, false));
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

TEST_P(WindowsAtScreenSize, TheInfoWindowFits)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    main().grid()->setSelection({0});
    main().metadataPanels().showInfo();
    HostedWindow *info = main().metadataPanels().infoWindow();
    ASSERT_NE(info, nullptr);
    ASSERT_NO_FATAL_FAILURE(show(*info, false));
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

TEST_P(WindowsAtScreenSize, ThePreviewWindowFits)
{
    ASSERT_NO_FATAL_FAILURE(showSheet());
    main().previewWiring().showLoupe(0);
    PreviewWindow *preview = main().preview();
    ASSERT_NO_FATAL_FAILURE(show(*preview, false));
    expectFits(*preview, QStringLiteral("preview"));
}

// The sheets of the photos' commands, each over the sheet of photos with two chosen.
TEST_P(WindowsAtScreenSize, TheMainWindowsSheetsOpenInsideTheScreenAndFit)
{
    delegate.buildMenu();
    ASSERT_NO_FATAL_FAILURE(showSheet());
    main().grid()->setSelection({0, 1});
    main().didSelectItems({0, 1});
    const QStringList sheets{"renamePhotos",  "copyMovePhotos", "emailPhotos",     "printPhotos",     "slideShow",
                             "exportPhotos",  "copyToSelects",  "toolTimes",       "toolResolution",  "toolRemapToRating",
                             "toolSetGPS",    "toolSyncClocks", "newProject",      "newWeddingProject"};
    for (const QString &command : sheets)
        expectDialogFits([&] { choose(command); }, command);
    expectDialogFits([&] { main().backgroundStatus().showBackupLog(); }, QStringLiteral("Backup Log"),
                     QStringLiteral("backup-log"));
}

// What a user must see before starting, without scrolling: where a new project's backups
// go, and that one press names every camera of a card, however many the card holds.
TEST_P(WindowsAtScreenSize, WhereBackupsGoAndWhoseCamerasAreSeenWithoutScrolling)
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
    ASSERT_NO_FATAL_FAILURE(show(window, false));
    window.model().addSource(root.filePath(QStringLiteral("CARD")), false, std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return shownNamed(window, QStringLiteral("All mine")); }, std::chrono::seconds(30)));
    QApplication::processEvents();
    WindowFit::keepPicture(window, QStringLiteral("ingest-cameras-") + sizeName());
    expectSeen(window, {QStringLiteral("All mine")});
}

// The ingest of a project, laid out as its steps, and the sheet of the cameras it knows.
TEST_P(WindowsAtScreenSize, TheProjectIngestAndItsCamerasSheetFit)
{
    const Project project = summit(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
    IngestWindow window{QStringList()};
    window.model().setProject(project);
    ASSERT_TRUE(Wait::until([&] { return window.wizard() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(show(window, false));
    expectFits(window);
    expectDialogFits([&] { window.wizard()->openCameras(); }, QStringLiteral("Cameras"), QStringLiteral("cameras"));
}

INSTANTIATE_TEST_SUITE_P(LaptopAndDesktop, WindowsAtScreenSize, testing::Values(QSize(1366, 768), QSize(1920, 1080)),
                         [](const testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });
