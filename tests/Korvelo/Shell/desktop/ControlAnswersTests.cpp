// Every control a user can press on the main window acts, or is greyed saying why: the
// main menu, the photo menu, the navigator's folder and project menus and the sheet and
// preview toolbars, on the real windows in a real X server. An enabled item reaches an
// answer (a command of the delegate's table, a connected slot, a set callback); a greyed
// one carries its reason as its status text. The test prints every control it checked,
// and a new control with no answer fails it.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/CommandAction.h"
#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/MainWindowViews.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SelectsCommand.h"
#include "Korvelo/MainWindow/SelectsView.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/FilterControl.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/support/Fixtures.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// QObject keeps the question protected; naming it through a subclass reaches it lawfully.
struct Receivers : QObject
{
    template <typename Signal>
    static bool connected(const QObject *sender, Signal signal)
    {
        return (sender->*(&Receivers::isSignalConnected))(QMetaMethod::fromSignal(signal));
    }
};

// What a control answers with, for the printed list; none when it answers nothing.
using Answer = std::optional<QString>;

Answer slotIf(bool connected)
{
    return connected ? std::optional(QStringLiteral("slot")) : std::nullopt;
}

// A widget control's answer: the signals that carry a user's press, or the callback the
// painted controls call instead.
Answer widgetAnswer(QWidget *control)
{
    if (auto *segments = qobject_cast<SegmentedControl *>(control))
        return slotIf(Receivers::connected(segments, &SegmentedControl::activated));
    if (auto *filter = qobject_cast<FilterControl *>(control))
        return filter->onChange ? std::optional(QStringLiteral("callback")) : std::nullopt;
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return slotIf(Receivers::connected(button, &QAbstractButton::clicked)
                      || Receivers::connected(button, &QAbstractButton::toggled));
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return slotIf(Receivers::connected(popup, &QComboBox::activated)
                      || Receivers::connected(popup, &QComboBox::currentIndexChanged));
    if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        return slotIf(Receivers::connected(slider, &QAbstractSlider::valueChanged));
    return std::nullopt;
}

bool isControl(const QWidget *widget)
{
    return qobject_cast<const SegmentedControl *>(widget) || qobject_cast<const FilterControl *>(widget)
           || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget);
}

// The controls a user meets in `bar`: the parts of a segmented control or a popup are
// the control itself.
QList<QWidget *> controlsOf(QWidget *bar)
{
    QList<QWidget *> controls;
    for (QWidget *widget : bar->findChildren<QWidget *>()) {
        bool inside = false;
        for (QWidget *up = widget->parentWidget(); up && up != bar; up = up->parentWidget())
            inside = inside || isControl(up);
        if (isControl(widget) && !inside && !widget->isHidden())
            controls.append(widget);
    }
    return controls;
}

class ControlAnswers : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Day 1")));
        ProjectStore::setCurrent(std::nullopt);
        delegate.buildMenu();
        for (int i = 0; i < 3; ++i)
            Fixtures::writeJpeg(root.filePath(QStringLiteral("Day 1")), QStringLiteral("IMG_%1.JPG").arg(i));
        main().sheetTabs().newTab();
        main().sheetTabs().open({root.filePath(QStringLiteral("Day 1"))}, false, false, false, false);
        ASSERT_TRUE(main().library());
        main().window()->resize(1400, 900);
        main().window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main().window()));
        main().grid()->setSelection({0, 1});
        main().didSelectItems({0, 1});
    }
    void TearDown() override
    {
        for (const Project &project : made)
            ProjectStore::remove(project);
    }

    MainController &main() { return delegate.main(); }
    Sidebar &navigator() { return *main().views().navigator; }

    // A project saved in the store, as the navigator lists it.
    void saveProject(const QString &name, bool wedding)
    {
        Project project;
        project.name = name;
        project.firstDay = QDateTime(QDate(2026, 6, 13), QTime(12, 0), QTimeZone::utc());
        project.days = 1;
        project.folder = root.filePath(name);
        project.wedding = wedding;
        ASSERT_TRUE(QDir().mkpath(project.folder));
        project.save();
        ProjectStore::add(project);
        made.append(project);
    }

    // Notes one control: answered, greyed with its reason, or silent.
    void note(const QString &path, bool enabled, const QString &reason, const Answer &answer)
    {
        if (!enabled) {
            std::cout << "greyed    " << path.toStdString() << " — " << reason.toStdString() << '\n';
            if (reason.isEmpty())
                unexplained.append(path);
        } else if (answer) {
            std::cout << "answers   " << path.toStdString() << " → " << answer->toStdString() << '\n';
        } else {
            std::cout << "SILENT    " << path.toStdString() << '\n';
            silent.append(path);
        }
    }

    // Every item of `menu` and its submenus, each submenu filled as its opening fills it.
    // `heading`: the menu's first item is a heading that names what it acts on.
    void checkMenu(QMenu *menu, const QString &path, bool heading = false)
    {
        emit menu->aboutToShow();
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            if (item->isSeparator() || (heading && item == items.first()))
                continue;
            const QString at = path + QStringLiteral(" › ") + item->text().section(QLatin1Char('\t'), 0, 0);
            if (item->menu() && item->isEnabled()) {
                checkMenu(item->menu(), at);
                continue;
            }
            Answer answer;
            if (auto *command = qobject_cast<CommandAction *>(item))
                answer = AppDelegate::answers(command->command()) ? std::optional(command->command()) : std::nullopt;
            else
                answer = slotIf(Receivers::connected(item, &QAction::triggered));
            note(at, item->isEnabled(), item->statusTip(), answer);
        }
    }

    void checkBar(QWidget *bar, const QString &path, const std::function<Answer(QWidget *)> &answerOf)
    {
        for (QWidget *control : controlsOf(bar))
            note(path + QStringLiteral(" › ") + control->accessibleName(), control->isEnabled(), control->statusTip(),
                 answerOf(control));
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    QList<Project> made;
    QStringList silent;
    QStringList unexplained;
};

} // namespace

TEST_F(ControlAnswers, EveryControlActsOrSaysWhyNot)
{
    for (QAction *top : delegate.menuBar()->actions())
        checkMenu(top->menu(), QStringLiteral("Main menu › ") + top->text());

    std::unique_ptr<QMenu> photoMenu(main().photoMenus().gridMenu(0));
    ASSERT_TRUE(photoMenu);
    checkMenu(photoMenu.get(), QStringLiteral("Photo menu"), true);

    saveProject(QStringLiteral("Gala"), false);
    saveProject(QStringLiteral("Season"), true);
    navigator().reloadProjects();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    const std::pair<int, const char *> projectRows[] = {{0, "Gala"}, {1, "Season (wedding)"}, {-1, "below the projects"}};
    for (const auto &[row, name] : projectRows) {
        std::unique_ptr<QMenu> projectMenu(navigator().projectMenu(row));
        checkMenu(projectMenu.get(), QStringLiteral("Project menu of ") + QLatin1String(name));
    }
    // A drive's top folder, which the program never renames, and a folder of photos.
    NavigatorTree *tree = navigator().tree();
    std::unique_ptr<QMenu> topMenu(navigator().folderMenu(tree, tree->model()->index(0, 0)));
    checkMenu(topMenu.get(), QStringLiteral("Folder menu of ") + tree->folderAt(tree->model()->index(0, 0)));
    FavoritesOutline *favorites = navigator().favoritesList();
    favorites->addFavorite(root.filePath(QStringLiteral("Day 1")));
    std::unique_ptr<QMenu> folderMenu(navigator().folderMenu(favorites, favorites->model()->index(0, 0)));
    checkMenu(folderMenu.get(), QStringLiteral("Folder menu of Day 1"));

    checkBar(main().views().toolbar, QStringLiteral("Sheet toolbar"), widgetAnswer);

    main().previewWiring().showLoupe(0);
    PreviewToolbar *bar = main().preview()->toolbar();
    using Tool = PreviewToolbar::Action;
    const QHash<QWidget *, Tool> tools{
        {bar->previous(), Tool::Previous}, {bar->next(), Tool::Next},
        {bar->select(), Tool::Select},     {bar->deselect(), Tool::Deselect},
        {bar->rotateCCW(), Tool::RotateCCW}, {bar->rotateCW(), Tool::RotateCW},
        {bar->info(), Tool::Info},         {bar->edit(), Tool::Edit},
        {bar->copy(), Tool::Copy},         {bar->remove(), Tool::Delete},
        {bar->share(), Tool::Share},       {bar->layoutControl(), Tool::LayoutChanged},
        {bar->swap(), Tool::Swap},         {bar->restore(), Tool::Restore},
        {bar->fullView(), Tool::FullView}, {bar->allReviewed(), Tool::AllReviewed},
    };
    // Shown while a review of picks runs.
    bar->allReviewed()->show();
    checkBar(bar, QStringLiteral("Preview toolbar"), [&](QWidget *control) -> Answer {
        // The toolbar tells the window's owner which tool was pressed; a control the table
        // above lacks is new, and has no answer until the table names its tool.
        if (!tools.contains(control) || !main().previewWiring().answers(tools.value(control)))
            return std::nullopt;
        return QStringLiteral("preview tool");
    });
    checkBar(main().views().reviewBar, QStringLiteral("Review bar"), widgetAnswer);
    main().showGrid();
    SelectsCommand(main()).copyToSelects();
    const QList<SelectsView *> selects = main().window()->findChildren<SelectsView *>();
    ASSERT_EQ(selects.size(), 1);
    checkBar(selects.first(), QStringLiteral("Copy to Selects"), widgetAnswer);
    delegate.showSpaceSaver();
    ASSERT_TRUE(SpaceSaverDropperPanel::shared());
    checkBar(SpaceSaverDropperPanel::shared(), QStringLiteral("Space Saver drop window"), widgetAnswer);
    std::cout.flush();

    EXPECT_EQ(silent.join(u'\n').toStdString(), "")
        << "a control a user can press answers nothing: wire it, or grey it with its reason "
           "(Korvelo/Common/Unavailable.h)";
    EXPECT_EQ(unexplained.join(u'\n').toStdString(), "") << "a greyed control must say why in its status text";
}

// The Tools menu's batches are wired, both Remap items each to its own direction.
TEST_F(ControlAnswers, ToolsMenuBatchesAnswer)
{
    const QStringList wired{"toolTimes",      "toolResolution",    "toolRemapToRating", "toolRemapToClass",
                            "toolUpdate",     "toolDeleteMeta",    "toolRemoveCrops",   "toolDNG",
                            "toolApplyRotation", "toolTrim",       "toolICC",           "toolExtract",
                            "toolGeocode",    "toolGPX",           "toolSetGPS"};
    QStringList found;
    for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
        if (wired.contains(item->command())) {
            found.append(item->command());
            EXPECT_TRUE(item->isEnabled() && AppDelegate::answers(item->command())) << item->command().toStdString();
        }
    found.sort();
    QStringList expected = wired;
    expected.sort();
    EXPECT_EQ(found, expected);
}

// "Ingest Video..." and the Home screen's tile open the one video ingest window, which
// keeps its frame under its own name.
TEST_F(ControlAnswers, IngestVideoOpensTheOneVideoIngestWindow)
{
    CommandAction *ingestVideo = nullptr;
    for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
        if (item->command() == "openVideoIngest")
            ingestVideo = item;
    ASSERT_TRUE(ingestVideo);
    EXPECT_TRUE(ingestVideo->isEnabled() && AppDelegate::answers("openVideoIngest"));
    EXPECT_FALSE(delegate.whyUnavailable("openVideoIngest"));
    ingestVideo->trigger();
    const auto videoWindows = [] {
        QList<HostedWindow *> found;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *hosted = qobject_cast<HostedWindow *>(window); hosted && hosted->autosaveName() == "KorveloVideoIngest")
                found.append(hosted);
        return found;
    };
    ASSERT_EQ(videoWindows().size(), 1);
    HostedWindow *window = videoWindows().first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Ingest Video");
    window->close();
    delegate.apartWindows.videoIngest();
    EXPECT_EQ(videoWindows(), QList<HostedWindow *>{window}) << "the same window again, with its cards";
    EXPECT_TRUE(window->isVisible());
}
