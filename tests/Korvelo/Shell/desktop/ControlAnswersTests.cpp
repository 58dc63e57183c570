// Every control a user can press on the main window acts, or is greyed saying why: the
// main menu, the photo menu, the navigator's folder and project menus and the sheet and
// preview toolbars, on the real windows in a real X server. An enabled item reaches an
// answer (a command of the delegate's table, a connected slot, a set callback) that
// changes something a user sees; a greyed one carries its reason as its status text and
// its accessible description, in the main window as in every window the menus open. The
// test prints every control it checked, and a new control with no answer fails it.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Controls/CommandAction.h"
#include "Korvelo/Common/Windows/FolderDialog.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/DeliveryWindows/MailAccountView.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/PhotoMenus.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/SequenceView.h"
#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PreviewWindow/PreviewLayout.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsCommand.h"
#include "Korvelo/Selects/SelectsReview.h"
#include "Korvelo/Selects/SelectsView.h"
#include "Korvelo/SettingsWindow/ZoomPriorityList.h"
#include "Korvelo/SheetChrome/FilterControl.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "Korvelo/SheetChrome/ReviewBar.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/SheetStatusBar.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"
#include "Korvelo/Shell/EventMonitors.h"
#include "Korvelo/Shell/SimpleMenus.h"
#include "Korvelo/Shell/Updates/UpdateChecker.h"
#include "Korvelo/Shell/Updates/Updater.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"
#include "Korvelo/Tools/GPSPromptView.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractSlider>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMenu>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTabBar>
#include <QTimeZone>
#include <QTimer>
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
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        // A choice among buttons may be heard by their group alone.
        const QButtonGroup *group = button->group();
        return slotIf(Receivers::connected(button, &QAbstractButton::clicked)
                      || Receivers::connected(button, &QAbstractButton::toggled)
                      || (group && Receivers::connected(group, &QButtonGroup::idToggled)));
    }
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

// What a user hears a control called: its accessible name, or what it shows.
QString shownName(QWidget *control)
{
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

// One press a user can make on a bar: its name (the control's, and for a choice the
// choice pressed) and the press itself.
struct BarPress
{
    QString name;
    std::function<void()> press;
};

// The presses of the shown, enabled controls of `bar`: each button clicked, each segment
// of a segmented control other than the chosen one, the next choice of a popup, a
// slider's page step, each cell of a filter turned over.
QList<BarPress> pressesOf(QWidget *bar)
{
    QList<BarPress> presses;
    for (QWidget *control : controlsOf(bar)) {
        if (!control->isVisible() || !control->isEnabled())
            continue;
        const QString name = shownName(control);
        if (auto *segments = qobject_cast<SegmentedControl *>(control)) {
            for (int at = 0; at < segments->count(); ++at)
                if (at != segments->selectedSegment() && segments->segment(at)->isEnabled())
                    presses.append({name + QStringLiteral(" › ") + shownName(segments->segment(at)),
                                    [segments, at] { segments->segment(at)->click(); }});
        } else if (auto *filter = qobject_cast<FilterControl *>(control)) {
            for (int cell = 0; cell < filter->itemCount(); ++cell)
                presses.append({name + QStringLiteral(" › ") + QString::number(cell), [filter, cell] {
                                    filter->doItemAction(cell, filter->itemActions(cell).value(0));
                                }});
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            // The chosen one of a choice stays chosen.
            if (!(button->isChecked() && (button->autoExclusive() || (button->group() && button->group()->exclusive()))))
                presses.append({name, [button] { button->click(); }});
        } else if (auto *popup = qobject_cast<QComboBox *>(control); popup && popup->count() > 1) {
            const int next = (popup->currentIndex() + 1) % popup->count();
            presses.append({name + QStringLiteral(" › ") + popup->itemText(next), [popup, next] {
                                popup->setCurrentIndex(next);
                                emit popup->activated(next);
                            }});
        } else if (auto *slider = qobject_cast<QAbstractSlider *>(control)) {
            presses.append({name, [slider] {
                                slider->triggerAction(slider->value() < slider->maximum()
                                                          ? QAbstractSlider::SliderPageStepAdd
                                                          : QAbstractSlider::SliderPageStepSub);
                            }});
        }
    }
    return presses;
}

// Addresses the program hands the desktop to open (a web page, a mail to write, a folder),
// caught here instead of starting a browser or a file manager.
class OpenedAddresses : public QObject
{
    Q_OBJECT
public:
    QStringList addresses;
public slots:
    void open(const QUrl &address) { addresses.append(address.toString()); }
};

// While it lives, the addresses the program hands the desktop go to `into`.
class CaughtAddresses
{
public:
    explicit CaughtAddresses(OpenedAddresses &into)
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &into, "open");
    }
    ~CaughtAddresses()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    CaughtAddresses(const CaughtAddresses &) = delete;
    CaughtAddresses &operator=(const CaughtAddresses &) = delete;

private:
    const QStringList schemes{"http", "https", "mailto", "file"};
};

// What a user can see of the running program, and what it keeps: the windows up, the
// words in them, the chosen and shown photos, the files beside the photos and in the
// program's data, what is on the clipboard.
struct SeenProgram
{
    QStringList windows;
    QStringList words;
    QList<int> selection;
    int photosShown = 0;
    bool loupe = false;
    QStringList files;
    QStringList clipboard;
    bool operator==(const SeenProgram &) const = default;
};

QStringList wordsOf(const QWidget &window)
{
    QStringList words{window.windowTitle()};
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            words << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            words << button->text() + (button->isChecked() ? QStringLiteral(" (on)") : QString());
        else if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            words << field->text();
        else if (const auto *popup = qobject_cast<const QComboBox *>(widget))
            words << popup->currentText();
        else if (const auto *tabs = qobject_cast<const QTabBar *>(widget))
            for (int tab = 0; tab < tabs->count(); ++tab)
                words << tabs->tabText(tab) + (tab == tabs->currentIndex() ? QStringLiteral(" (shown)") : QString());
    }
    return words;
}

QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator each(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (each.hasNext()) {
        const QFileInfo file(each.next());
        files << QStringLiteral("%1 %2 %3").arg(file.filePath()).arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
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

    // The main menu's item that sends `command` (with `tag`, where its family shares one).
    CommandAction *menuItem(const QString &command, std::optional<int> tag = std::nullopt)
    {
        for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
            if (item->command() == command && (!tag || item->tag() == *tag))
                return item;
        return nullptr;
    }

    // What opening the menus does to their items' state.
    void openTheMenus()
    {
        for (QAction *top : delegate.menuBar()->actions())
            emit top->menu()->aboutToShow();
    }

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

    // Notes one control: answered, greyed with its reason (which a screen reader hears in
    // its description, `heard`), or silent.
    void note(const QString &path, bool enabled, const QString &reason, const QString &heard, const Answer &answer)
    {
        if (!enabled) {
            std::cout << "greyed    " << path.toStdString() << " — " << reason.toStdString() << '\n';
            if (reason.isEmpty())
                unexplained.append(path);
            else if (!heard.contains(reason))
                unheard.append(path + QStringLiteral(" hears \"") + heard + u'"');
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
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(menu);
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
            QAccessibleInterface *spoken = access->child(int(items.indexOf(item)));
            note(at, item->isEnabled(), item->statusTip(), spoken ? spoken->text(QAccessible::Description) : QString(),
                 answer);
        }
    }

    void checkBar(QWidget *bar, const QString &path, const std::function<Answer(QWidget *)> &answerOf)
    {
        for (QWidget *control : controlsOf(bar))
            note(path + QStringLiteral(" › ") + control->accessibleName(), control->isEnabled(), control->statusTip(),
                 QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), answerOf(control));
    }

    SeenProgram seen()
    {
        SeenProgram now;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::ToolTip)
                continue;
            now.windows << QStringLiteral("%1 \"%2\" %3")
                               .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle())
                               .arg(int(window->windowState()));
            now.words << wordsOf(*window);
        }
        now.windows.sort();
        now.selection = main().grid()->selectedItems();
        now.photosShown = main().sheetDataSource().numberOfItems();
        now.loupe = main().place().mode() == SheetPlace::Mode::loupe;
        now.files = filesIn(root.path()) + filesIn(qEnvironmentVariable("XDG_DATA_HOME"));
        if (const QMimeData *held = QGuiApplication::clipboard()->mimeData()) {
            for (const QString &format : held->formats())
                now.clipboard << format + QLatin1Char(' ') + QString::fromUtf8(held->data(format).toBase64());
        }
        return now;
    }

    // The sheet of three photos with the first two chosen, on its own in the main window,
    // whatever the last item did to it; other windows closed.
    void putBack()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != main().window() && window->isVisible())
                window->close();
        if (!main().window()->isVisible() || main().window()->windowState() != Qt::WindowNoState)
            main().window()->showNormal();
        // Items that act on the window in front find the main window there.
        main().window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main().window()));
        if (main().homeShown())
            main().hideHome();
        main().showGrid();
        const QDir day(root.filePath(QStringLiteral("Day 1")));
        for (int i = 0; i < 3; ++i)
            if (!day.exists(QStringLiteral("IMG_%1.JPG").arg(i)))
                Fixtures::writeJpeg(day.path(), QStringLiteral("IMG_%1.JPG").arg(i));
        if (main().sheetTabs().tabs().size() != 1 || main().sheetDataSource().numberOfItems() != 3) {
            main().sheetTabs().newTab();
            main().sheetTabs().open({day.path()}, false, false, false, false);
            main().sheetTabs().closeOtherTabs(std::nullopt);
        }
        // A review a press began ends, the sheet shown whole again.
        SelectsReview(main().selectsHost()).hideBar();
        main().sheetToolbarCommands().changeFilter([](SheetFilter &filter) { filter = SheetFilter(); });
        // Simple menus hide most items: the full menus come back for the next item.
        if (Defaults::standard().boolValue(SimpleMenus::setting).value_or(false))
            delegate.toggleSimpleMenus();
        ASSERT_TRUE(Wait::until([&] { return main().sheetDataSource().numberOfItems() == 3; }));
        main().grid()->setSelection({0, 1});
        main().didSelectItems({0, 1});
        QCoreApplication::processEvents();
    }

    // The item at `path` (menu titles, then the item's words) of the menu `root` makes now.
    static QAction *itemAt(QMenu *menu, const QStringList &path)
    {
        emit menu->aboutToShow();
        for (QAction *item : menu->actions()) {
            if (item->text() != path.first())
                continue;
            if (path.size() == 1)
                return item;
            if (item->menu())
                return itemAt(item->menu(), path.mid(1));
        }
        return nullptr;
    }

    // Every enabled item under `menu` that runs something, by its path.
    static void collectItems(QMenu *menu, const QStringList &path, bool heading, QList<QStringList> &into)
    {
        emit menu->aboutToShow();
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            if (item->isSeparator() || !item->isEnabled() || (heading && item == items.first()))
                continue;
            if (item->menu())
                collectItems(item->menu(), path + QStringList{item->text()}, false, into);
            else
                into.append(path + QStringList{item->text()});
        }
    }

    // Notes each control greyed in its own right in `window`, a window other than the main
    // window, the first time the window is met: a greyed part of a greyed panel has the
    // panel's reason.
    void checkGreyedIn(QWidget *window)
    {
        // The test's own folder, whose name changes from run to run, as <folder>.
        const QString title = window->windowTitle().replace(QDir(root.path()).dirName(), QStringLiteral("<folder>"));
        const QString name = QStringLiteral("Window \"%1\"").arg(title);
        if (window == main().window() || qobject_cast<QMenu *>(window) || windowsMet.contains(name))
            return;
        windowsMet.append(name);
        for (QWidget *control : controlsOf(window))
            if (control->testAttribute(Qt::WA_ForceDisabled))
                note(name + QStringLiteral(" › ") + shownName(control), false, control->statusTip(),
                     QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), std::nullopt);
    }

    // Runs `item` as a user choosing it does (see effectOf()).
    QStringList effectOf(QAction *item)
    {
        return effectOf([item] { item->trigger(); });
    }

    // Runs `press`, a user's press, answering whatever it asks with its way out, and says
    // what a user could see change, if anything. The windows it brings up are checked for
    // greyed controls on the way.
    QStringList effectOf(const std::function<void()> &press)
    {
        QStringList effects;
        const SeenProgram before = seen();
        QStringList changedKeys;
        const QMetaObject::Connection settings = QObject::connect(
            &Defaults::standard(), &Defaults::changed, [&](const QString &key) { changedKeys << key; });
        main().windowMessages().setAlertRunner([&](const Alert &alert) {
            effects << QStringLiteral("asks \"%1\"").arg(alert.message);
            const qsizetype out = alert.buttons.indexOf(Alert::cancel);
            return int(out < 0 ? 0 : out);
        });
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                effects << QStringLiteral("pops up %1").arg(QString::fromLatin1(popup->metaObject()->className()));
                popup->close();
            } else if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                effects << QStringLiteral("asks in \"%1\"").arg(dialog->windowTitle());
                checkGreyedIn(dialog);
                dialog->reject();
            }
        });
        answerer.start();
        press();
        // Work the item queued (a background read, a window built on the next turn).
        Wait::until([&] { return !(seen() == before) || !changedKeys.isEmpty(); }, std::chrono::milliseconds(1500));
        answerer.stop();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::ToolTip)
                checkGreyedIn(window);
        QObject::disconnect(settings);
        main().windowMessages().setAlertRunner([](const Alert &) { return 0; });

        const SeenProgram after = seen();
        if (!changedKeys.isEmpty())
            effects << QStringLiteral("sets ") + changedKeys.join(QStringLiteral(", "));
        if (!opened.addresses.isEmpty())
            effects << QStringLiteral("opens ") + opened.addresses.join(QStringLiteral(", "));
        opened.addresses.clear();
        const std::pair<bool, const char *> changes[] = {
            {after.windows != before.windows, "a window comes or goes"},
            {after.words != before.words, "the words shown change"},
            {after.selection != before.selection || after.photosShown != before.photosShown || after.loupe != before.loupe,
             "the photos chosen or shown change"},
            {after.files != before.files, "a file changes"},
            {after.clipboard != before.clipboard, "the clipboard changes"},
        };
        for (const auto &[changed, what] : changes)
            if (changed)
                effects << QString::fromLatin1(what);
        return effects;
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    OpenedAddresses opened;
    QList<Project> made;
    QStringList silent;
    QStringList unexplained;
    QStringList unheard;
    QStringList windowsMet;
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
    SelectsCommand(main().selectsHost()).copyToSelects();
    const QList<SelectsView *> selects = main().window()->findChildren<SelectsView *>();
    ASSERT_EQ(selects.size(), 1);
    checkBar(selects.first(), QStringLiteral("Copy to Selects"), widgetAnswer);
    delegate.showSpaceSaver();
    ASSERT_TRUE(SpaceSaverDropperPanel::shared());
    checkBar(SpaceSaverDropperPanel::shared(), QStringLiteral("Space Saver drop window"), widgetAnswer);
    std::cout.flush();

    EXPECT_EQ(silent.join(u'\n').toStdString(), "")
        << "a control a user can press answers nothing: wire it, or grey it with its reason "
           "(Korvelo/Common/Controls/Unavailable.h)";
    EXPECT_EQ(unexplained.join(u'\n').toStdString(), "") << "a greyed control must say why in its status text";
    EXPECT_EQ(unheard.join(u'\n').toStdString(), "") << "a screen reader must hear why a control is greyed";
}

// An answer that does nothing a user can see is no answer: every enabled item of the main
// menu and the photo menu, run on the sheet of photos, shows or closes a window, asks
// something, changes the words shown, the photos chosen or shown, a file, a setting or the
// clipboard, or hands the desktop an address to open. The program is put back after each.
// Each window the items bring up says why each control it greys is greyed, as the main
// window does: in its status text and its accessible description.
TEST_F(ControlAnswers, EveryEnabledMenuItemChangesWhatTheUserSees)
{
    const CaughtAddresses caught(opened);

    QList<QStringList> items;
    for (QAction *top : delegate.menuBar()->actions())
        collectItems(top->menu(), {QStringLiteral("Main menu"), top->text()}, false, items);
    {
        std::unique_ptr<QMenu> photoMenu(main().photoMenus().gridMenu(0));
        collectItems(photoMenu.get(), {QStringLiteral("Photo menu")}, true, items);
    }

    // Items that change nothing on this sheet, each with why: the "All" choices choose what
    // the sheet shows already.
    const QHash<QString, QString> knownInert{
        {QStringLiteral("Main menu › View › All"), QStringLiteral("every photo shows already")},
        {QStringLiteral("Main menu › View › Ratings › All"), QStringLiteral("every rating shows already")},
        {QStringLiteral("Main menu › View › Color Classes › All"), QStringLiteral("every class shows already")},
    };
    QStringList inert;
    for (const QStringList &path : items) {
        const QString named = path.join(QStringLiteral(" › ")).section(QLatin1Char('\t'), 0, 0);
        ASSERT_NO_FATAL_FAILURE(putBack());
        std::unique_ptr<QMenu> photoMenu;
        QAction *item = nullptr;
        if (path.first() == QStringLiteral("Photo menu")) {
            photoMenu.reset(main().photoMenus().gridMenu(0));
            item = itemAt(photoMenu.get(), path.mid(1));
        } else {
            for (QAction *top : delegate.menuBar()->actions())
                if (top->text() == path.at(1))
                    item = itemAt(top->menu(), path.mid(2));
        }
        if (!item || !item->isEnabled()) {
            std::cout << "gone      " << named.toStdString() << '\n';
            continue;
        }
        // Quitting ends a program only from its event loop, which a test doesn't run: the
        // quit tests (DeferredQuit) watch it end the real program.
        if (auto *command = qobject_cast<CommandAction *>(item); command && command->command() == "terminate")
            continue;
        const QStringList effects = effectOf(item);
        const QStringList said = effects.isEmpty() && knownInert.contains(named) ? QStringList{knownInert.value(named)} : effects;
        std::cout << (effects.isEmpty() ? "INERT     " : "acts      ") << named.toStdString() << " — "
                  << said.join(QStringLiteral("; ")).toStdString() << std::endl;
        if (effects.isEmpty() && !knownInert.contains(named))
            inert.append(named);
    }

    EXPECT_EQ(inert.join(u'\n').toStdString(), "")
        << "an enabled item whose answer changes nothing a user can see: make it act, or grey it saying why";
    std::cout << "windows met: " << windowsMet.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_GT(windowsMet.size(), 5) << "the items open the program's windows";
    // Faults still to fix, each in its own window: greyed with no word why, or (Qt's own file
    // dialog) heard by a description of its own. A fixed one leaves its list.
    const QStringList greyedWithoutReasonYet{};
    const QStringList heardOtherwiseYet{};
    const auto beyond = [](const QStringList &found, const QStringList &known) {
        QStringList left;
        for (const QString &each : found)
            if (!known.contains(each))
                left.append(each);
        return left.join(u'\n').toStdString();
    };
    EXPECT_EQ(beyond(unexplained, greyedWithoutReasonYet), "") << "a greyed control must say why in its status text";
    EXPECT_EQ(beyond(greyedWithoutReasonYet, unexplained), "") << "fixed: take it off the list above";
    EXPECT_EQ(beyond(unheard, heardOtherwiseYet), "") << "a screen reader must hear why a control is greyed";
    EXPECT_EQ(beyond(heardOtherwiseYet, unheard), "") << "fixed: take it off the list above";
}

// As the menus' items, every enabled control of the sheet and preview toolbars, the
// review bar, the project and folder menus of the navigator, Copy to Selects and the
// Space Saver drop window changes something a user sees (see the test above), each
// pressed on the sheet of photos put back after each press.
TEST_F(ControlAnswers, EveryEnabledControlOfTheBarsAndNavigatorMenusChangesWhatTheUserSees)
{
    const CaughtAddresses caught(opened);
    saveProject(QStringLiteral("Gala"), false);
    saveProject(QStringLiteral("Season"), true);
    FavoritesOutline *favorites = navigator().favoritesList();
    favorites->addFavorite(root.filePath(QStringLiteral("Day 1")));
    const auto projectsListed = [&] {
        navigator().reloadProjects();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    };

    const auto shownSelects = [&]() -> SelectsView * {
        for (SelectsView *each : main().window()->findChildren<SelectsView *>())
            if (each->isVisible())
                return each;
        return nullptr;
    };
    // Each bar as it shows when the user meets it, the sheet put back.
    struct Bar
    {
        QString name;
        std::function<QWidget *()> open;
    };
    const Bar bars[] = {
        {QStringLiteral("Sheet toolbar"), [&] { return main().views().toolbar; }},
        {QStringLiteral("Preview toolbar"),
         [&]() -> QWidget * {
             main().previewWiring().showLoupe(0);
             return main().preview()->toolbar();
         }},
        {QStringLiteral("Review bar"),
         [&]() -> QWidget * {
             SelectsCommand(main().selectsHost()).copyToSelects();
             SelectsView *selects = shownSelects();
             if (!selects)
                 return nullptr;
             SelectsReview(main().selectsHost()).review(selects->model(), {0}, QStringLiteral("Under review"));
             return main().views().reviewBar;
         }},
        {QStringLiteral("Copy to Selects"),
         [&]() -> QWidget * {
             SelectsCommand(main().selectsHost()).copyToSelects();
             return shownSelects();
         }},
        {QStringLiteral("Space Saver drop window"),
         [&]() -> QWidget * {
             delegate.showSpaceSaver();
             return SpaceSaverDropperPanel::shared();
         }},
    };
    // Each navigator menu as its right-click makes it, the sheet put back.
    struct NavigatorMenu
    {
        QString name;
        std::function<QMenu *()> make;
    };
    NavigatorTree *tree = navigator().tree();
    const NavigatorMenu menus[] = {
        {QStringLiteral("Project menu of Gala"), [&] { projectsListed(); return navigator().projectMenu(0); }},
        {QStringLiteral("Project menu of Season (wedding)"), [&] { projectsListed(); return navigator().projectMenu(1); }},
        {QStringLiteral("Project menu below the projects"), [&] { projectsListed(); return navigator().projectMenu(-1); }},
        {QStringLiteral("Folder menu of a drive"),
         [&] { return navigator().folderMenu(tree, tree->model()->index(0, 0)); }},
        {QStringLiteral("Folder menu of Day 1"),
         [&] { return navigator().folderMenu(favorites, favorites->model()->index(0, 0)); }},
    };

    // Faults still to fix, each with what it does; a fixed one leaves this list.
    const QHash<QString, QString> inertYet{};
    QStringList inert;
    QStringList inertAsKnown;
    const auto run = [&](const QString &named, const std::function<void()> &press) {
        const QStringList effects = effectOf(press);
        std::cout << (effects.isEmpty() ? "INERT     " : "acts      ") << named.toStdString() << " — "
                  << (effects.isEmpty() ? inertYet.value(named) : effects.join(QStringLiteral("; "))).toStdString()
                  << std::endl;
        if (effects.isEmpty())
            (inertYet.contains(named) ? inertAsKnown : inert).append(named);
    };
    for (const Bar &bar : bars) {
        ASSERT_NO_FATAL_FAILURE(putBack());
        QWidget *shown = bar.open();
        ASSERT_TRUE(shown) << bar.name.toStdString();
        const qsizetype count = pressesOf(shown).size();
        EXPECT_GT(count, 0) << bar.name.toStdString();
        for (qsizetype at = 0; at < count; ++at) {
            ASSERT_NO_FATAL_FAILURE(putBack());
            const QList<BarPress> presses = pressesOf(bar.open());
            if (at >= presses.size())
                continue;
            run(bar.name + QStringLiteral(" › ") + presses.at(at).name, presses.at(at).press);
        }
    }
    for (const NavigatorMenu &menu : menus) {
        QList<QStringList> items;
        {
            ASSERT_NO_FATAL_FAILURE(putBack());
            std::unique_ptr<QMenu> made(menu.make());
            ASSERT_TRUE(made) << menu.name.toStdString();
            collectItems(made.get(), {menu.name}, false, items);
        }
        for (const QStringList &path : items) {
            ASSERT_NO_FATAL_FAILURE(putBack());
            std::unique_ptr<QMenu> made(menu.make());
            QAction *item = itemAt(made.get(), path.mid(1));
            const QString named = path.join(QStringLiteral(" › ")).section(QLatin1Char('\t'), 0, 0);
            if (!item || !item->isEnabled()) {
                std::cout << "gone      " << named.toStdString() << '\n';
                continue;
            }
            run(named, [item] { item->trigger(); });
        }
    }

    EXPECT_EQ(inert.join(u'\n').toStdString(), "")
        << "an enabled control whose answer changes nothing a user can see: make it act, or grey it saying why";
    EXPECT_EQ(inertAsKnown.size(), inertYet.size()) << "fixed: take it off the list above";
}

// A control greyed in any window with its reason as its tool tip says it as the main
// window's do: in its status text and, before what it says of itself, in what a screen
// reader hears as its description; lit again, it says what it said before.
TEST_F(ControlAnswers, AControlGreyedInAnyWindowSaysWhyWhereAScreenReaderHears)
{
    const auto heard = [](QWidget *control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
    };
    MailAccountView account(std::nullopt, [](const std::optional<MailAccount> &) {});
    account.show();
    QPushButton *signIn = nullptr;
    for (QPushButton *button : account.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Sign in with Google"))
            signIn = button;
    ASSERT_TRUE(signIn);
    ASSERT_FALSE(signIn->isEnabled()) << "no Google client is kept here";
    ASSERT_FALSE(signIn->toolTip().isEmpty());
    EXPECT_EQ(signIn->statusTip(), signIn->toolTip());
    EXPECT_EQ(heard(signIn), signIn->toolTip());

    QDialog window;
    auto *send = new QPushButton(QStringLiteral("Send"), &window);
    send->setAccessibleDescription(QStringLiteral("Sends the chosen photos."));
    send->setStatusTip(QStringLiteral("Send the photos"));
    window.show();
    send->setEnabled(false);
    send->setToolTip(QStringLiteral("No photos are chosen."));
    EXPECT_EQ(send->statusTip(), QStringLiteral("No photos are chosen."));
    EXPECT_EQ(heard(send), QStringLiteral("No photos are chosen. Sends the chosen photos."));
    send->setToolTip(QStringLiteral("The connection is closed."));
    EXPECT_EQ(heard(send), QStringLiteral("The connection is closed. Sends the chosen photos.")) << "the new reason";
    send->setEnabled(true);
    EXPECT_EQ(send->statusTip(), QStringLiteral("Send the photos"));
    EXPECT_EQ(heard(send), QStringLiteral("Sends the chosen photos."));
}

// Each window greys its controls saying why, where a screen reader hears it too: the
// first of an ordered list's Move up, a sequence that ends in no number, a position given
// one coordinate of two. A lit control keeps its own tip.
TEST_F(ControlAnswers, ControlsGreyedInTheirOwnWindowsSayWhy)
{
    const auto firstNamed = [](QWidget &window, const QString &name) -> QWidget * {
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
            if (button->accessibleName() == name)
                return button;
        return nullptr;
    };
    struct Row
    {
        const char *what;
        std::function<QWidget *()> make;
        QString control;
        QString reason;
    };
    const Row rows[] = {
        {"Zoom priority's first target", [] { return new ZoomPriorityList; }, QStringLiteral("Move up"),
         QStringLiteral("This target is first already.")},
        {"a sequence that ends in no number", [] { return new SequenceView(QStringLiteral("Job"), [] {}); },
         QStringLiteral("Set"), QStringLiteral("The sequence must end in a number.")},
        {"a latitude without a longitude",
         [] { return new GPSPromptView(QStringLiteral("12.5"), QString(), 1, [] {}, [](auto, auto) {}); },
         QStringLiteral("Set"), QStringLiteral("Type both the latitude and the longitude as numbers, or leave both empty.")},
    };
    for (const Row &row : rows) {
        const std::unique_ptr<QWidget> window(row.make());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << row.what;
        QWidget *control = firstNamed(*window, row.control);
        ASSERT_TRUE(control) << row.what;
        EXPECT_FALSE(control->isEnabled()) << row.what;
        EXPECT_EQ(control->toolTip(), row.reason) << row.what;
        EXPECT_EQ(control->statusTip(), row.reason) << row.what;
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description).startsWith(row.reason))
            << row.what;
    }
    ZoomPriorityList list;
    QWidget *down = firstNamed(list, QStringLiteral("Move down"));
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->isEnabled());
    EXPECT_EQ(down->toolTip(), QStringLiteral("Move down"));
}

// Qt's own file dialog greys its parts with a tip that only names them, or none: each says
// why in its tip, status text and what a screen reader hears (before the part's own
// description), and gives back its own words once it lights.
TEST_F(ControlAnswers, QtsOwnFileDialogSaysWhyItsPartsAreGreyed)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Day 1/Ceremony")));
    const auto heard = [](QWidget *part) {
        return QAccessible::queryAccessibleInterface(part)->text(QAccessible::Description);
    };
    const auto accepting = [](QFileDialog &dialog) -> QWidget * {
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button;
        return nullptr;
    };
    // A file asked for as the program asks for one, and a folder as the program's folder
    // questions ask for one.
    const auto fileDialog = [&] {
        auto *dialog = new QFileDialog(main().window(), QStringLiteral("Choose"), root.filePath(QStringLiteral("Day 1")));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return dialog;
    };
    const auto folderDialog = [&] {
        return FolderDialog::make(main().window(), QStringLiteral("Open"), QStringLiteral("Open"));
    };
    struct Part
    {
        const char *what;
        std::function<QFileDialog *()> open;
        std::function<QWidget *(QFileDialog &)> find;
        QString reason;
    };
    const auto named = [](const char *name) {
        return [name](QFileDialog &dialog) { return dialog.findChild<QWidget *>(QLatin1String(name)); };
    };
    const Part parts[] = {
        {"Back, no folder before", fileDialog, named("backButton"), QStringLiteral("No folder was shown before this one.")},
        {"Forward, never gone back", fileDialog, named("forwardButton"),
         QStringLiteral("Forward goes back to where Back came from: go back first.")},
        {"Open, no file chosen", fileDialog, accepting, QStringLiteral("Choose a file in the list, or type its name, first.")},
        {"the kinds of file, choosing a folder", folderDialog, named("fileTypeCombo"),
         QStringLiteral("This window chooses a folder: it lists no kinds of file.")},
    };
    for (const Part &part : parts) {
        const std::unique_ptr<QFileDialog> shown(part.open());
        QFileDialog &dialog = *shown;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << part.what;
        QWidget *control = part.find(dialog);
        ASSERT_TRUE(control) << part.what;
        EXPECT_FALSE(control->isEnabled()) << part.what;
        EXPECT_EQ(control->toolTip(), part.reason) << part.what;
        EXPECT_EQ(control->statusTip(), part.reason) << part.what;
        EXPECT_TRUE(heard(control).startsWith(part.reason)) << part.what << ": " << heard(control).toStdString();
    }

    // Lit, Back says again what it is.
    const std::unique_ptr<QFileDialog> shown(fileDialog());
    QFileDialog &dialog = *shown;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *back = dialog.findChild<QWidget *>(QStringLiteral("backButton"));
    const QString ownDescription = heard(back).section(QStringLiteral(". "), 1);
    dialog.setDirectory(root.filePath(QStringLiteral("Day 1/Ceremony")));
    ASSERT_TRUE(Wait::until([&] { return back->isEnabled(); }));
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(back->statusTip(), QString());
    EXPECT_EQ(heard(back), ownDescription);
    EXPECT_FALSE(ownDescription.isEmpty());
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

// "Check for Updates..." is greyed, saying why, exactly in a build that ships no feed of its
// own: one the package manager updates.
TEST_F(ControlAnswers, CheckForUpdatesIsGreyedOnlyWhereThePackageManagerBringsUpdates)
{
    CommandAction *check = menuItem(QStringLiteral("checkForUpdates"));
    ASSERT_TRUE(check);
    const std::optional<QString> why = Updater::whyNoChecks(UpdateChecker::shippedFeed());
    EXPECT_EQ(delegate.whyUnavailable("checkForUpdates"), why);
    EXPECT_EQ(check->isEnabled(), !why);
    if (why)
        EXPECT_EQ(check->toolTip(), *why);
}

// Select Next/Previous Tab are greyed with their reason while one tab is open, and light
// as soon as a second opens, menu unopened, so that their shortcut takes the user there.
TEST_F(ControlAnswers, TabItemsLightOnceASecondTabOpens)
{
    QList<CommandAction *> tabItems;
    for (CommandAction *item : delegate.menuBar()->findChildren<CommandAction *>())
        if (item->command() == "nextTab" || item->command() == "previousTab")
            tabItems.append(item);
    ASSERT_EQ(tabItems.size(), 2);
    for (CommandAction *item : std::as_const(tabItems)) {
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->toolTip(), QStringLiteral("Only one tab is open."));
    }

    main().sheetTabs().newTab();
    main().sheetTabs().open({root.filePath(QStringLiteral("Day 1"))}, false, true, false, false);
    ASSERT_EQ(main().sheetTabs().tabs().size(), 2);
    for (CommandAction *item : std::as_const(tabItems))
        EXPECT_TRUE(item->isEnabled());
    const int before = main().sheetTabs().currentTab();
    tabItems.first()->trigger();
    EXPECT_NE(main().sheetTabs().currentTab(), before);
}

// Stacks are one state that the toolbar's In Stacks and View › In Stacks both change and
// both show, whichever changed it.
TEST_F(ControlAnswers, ToolbarAndViewMenuInStacksShareOneState)
{
    SegmentedControl *stacks = main().views().toolbar->stackMode();
    CommandAction *inStacks = menuItem(QStringLiteral("toggleStacks"));
    ASSERT_TRUE(inStacks);
    const auto menuTicked = [&] {
        openTheMenus();
        return inStacks->isCheckable() && inStacks->isChecked();
    };
    ASSERT_FALSE(main().library()->isStacked());
    ASSERT_FALSE(menuTicked());

    QTest::mouseClick(stacks->segment(0), Qt::LeftButton);
    EXPECT_TRUE(main().library()->isStacked()) << "the toolbar's In Stacks stacks the sheet";
    EXPECT_EQ(stacks->selectedSegment(), 0);
    EXPECT_TRUE(menuTicked()) << "View › In Stacks shows it";

    inStacks->trigger();
    EXPECT_FALSE(main().library()->isStacked()) << "View › In Stacks unstacks the sheet";
    EXPECT_EQ(stacks->selectedSegment(), 1) << "the toolbar shows it";
    EXPECT_FALSE(menuTicked());

    inStacks->trigger();
    EXPECT_TRUE(main().library()->isStacked());
    EXPECT_EQ(stacks->selectedSegment(), 0);
    QTest::mouseClick(stacks->segment(1), Qt::LeftButton);
    EXPECT_FALSE(main().library()->isStacked()) << "the toolbar's One by One unstacks the sheet";
    EXPECT_FALSE(menuTicked());
}

// Items and buttons with nothing to act on are greyed with their reason, and light as soon
// as there is something: Cut without selected text, Undo and Redo in a text field with
// nothing typed to take back (and no photo change), Swap Thumbnails in the preview's
// one-photo layout, which shows no reference photo to swap with, on the reference photo
// itself and with the reference photo filtered off the sheet, the preview's Previous on
// the first photo and Next on the last without wrap-around, the preview's Restore while
// its panels show, the preview's crop Paste with no crop copied, Send to Live-Requests on
// a folder outside any event project.
TEST_F(ControlAnswers, ControlsWithNothingToActOnAreGreyedWithTheirReasonUntilThereIs)
{
    std::unique_ptr<QMenu> photoMenu;
    const auto photoMenuItem = [&](const QString &words) {
        photoMenu.reset(main().photoMenus().gridMenu(0));
        return itemAt(photoMenu.get(), {words});
    };
    QLineEdit field(main().window());
    field.move(10, 10);
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(Wait::until([&] { return field.hasFocus(); }));
    struct Row
    {
        const char *what;
        std::function<QObject *()> control;
        QString reason;
        std::function<void()> idle;
        std::function<void()> ready;
    };
    const auto fieldEmptied = [&] { field.setText(QString()); }; // which also forgets its undo steps
    const Row rows[] = {
        {"Edit › Cut", [&] { return menuItem("cut"); }, "Cut takes selected text: select some in a text field first.",
         [&] { field.setText(QStringLiteral("Vows")); }, [&] { field.selectAll(); }},
        {"Edit › Undo", [&] { return menuItem("undoChange"); }, "Nothing to undo.", fieldEmptied,
         [&] { field.insert(QStringLiteral("Vows")); }},
        {"Edit › Redo", [&] { return menuItem("redoChange"); }, "Nothing to redo.", fieldEmptied,
         [&] {
             field.insert(QStringLiteral("Vows"));
             field.undo();
         }},
        {"Preview › Swap Thumbnails", [&] { return main().preview()->toolbar()->swap(); },
         "Swap Thumbnails trades places with the reference photo: choose a two-photo layout first.",
         [&] {
             main().previewWiring().showLoupe(0);
             main().previewWiring().setPreviewLayout(PreviewLayout::Single);
         },
         [&] {
             main().previewWiring().setPreviewLayout(PreviewLayout::Portraits);
             main().preview()->toolbar()->next()->click();
         }},
        // The first photo became the reference photo as the layout above turned to two.
        {"Preview › Swap Thumbnails, the reference photo shown", [&] { return main().preview()->toolbar()->swap(); },
         "The photo shown is the reference photo: go on to another photo to compare and swap them.",
         [&] { main().previewWiring().showLoupe(0); }, [&] { main().previewWiring().jumpToStripRow(2); }},
        {"Preview › Swap Thumbnails, the reference photo filtered out", [&] { return main().preview()->toolbar()->swap(); },
         "The reference photo isn't shown on the sheet now: show it again to swap with it.",
         [&] {
             main().previewWiring().showLoupe(0);
             main().reference().copyToReference();
             main().sheetToolbarCommands().changeFilter([](SheetFilter &filter) {
                 filter.view = SheetFilter::View::selected;
                 filter.selected = {1, 2};
             });
         },
         [&] {
             main().sheetToolbarCommands().changeFilter([](SheetFilter &filter) { filter = SheetFilter(); });
             main().previewWiring().jumpToStripRow(2);
         }},
        {"Preview › Previous, on the first photo", [&] { return main().preview()->toolbar()->previous(); },
         "This is the first photo: turn on Wrap-around in Settings › Contact Sheet to go on to the last.",
         [&] {
             Defaults::standard().setValue(QStringLiteral("wrapAround"), false);
             main().previewWiring().showLoupe(0);
         },
         [&] { main().preview()->toolbar()->next()->click(); }},
        {"Preview › Next, on the last photo", [&] { return main().preview()->toolbar()->next(); },
         "This is the last photo: turn on Wrap-around in Settings › Contact Sheet to go on to the first.",
         [&] { main().previewWiring().showLoupe(2); },
         [&] { Defaults::standard().setValue(QStringLiteral("wrapAround"), true); }},
        {"Preview › Restore", [&] { return main().preview()->toolbar()->restore(); },
         "Restore brings back the side panel and the film strip, which show already.",
         [&] {
             main().previewWiring().showLoupe(0);
             main().preview()->setPanelsShown(true);
         },
         [&] { main().preview()->toolbar()->fullView()->click(); }},
        {"Preview › Crop › Paste", [&] { return main().preview()->side()->cropPaste(); },
         "Paste puts a copied crop on this photo: copy the crop of a cropped photo first.",
         [&] { main().previewWiring().showLoupe(0); },
         [&] {
             main().cropTool().cropChanged(QRectF(0.1, 0.1, 0.6, 0.6), 0);
             main().preview()->side()->cropCopy()->click();
         }},
        {"Photo menu › Send to Live-Requests…", [&] { return photoMenuItem(QStringLiteral("Send to Live-Requests…")); },
         "Live-Requests are for event projects: open the photos from an event project.", [] {},
         [&] {
             saveProject(QStringLiteral("Gala"), false);
             Fixtures::writeJpeg(root.filePath(QStringLiteral("Gala")), QStringLiteral("IMG_9.JPG"));
             main().sheetTabs().open({root.filePath(QStringLiteral("Gala"))}, false, false, false, false);
             ASSERT_TRUE(Wait::until([&] { return main().sheetDataSource().numberOfItems() == 1; }));
         }},
    };
    for (const Row &row : rows) {
        row.idle();
        openTheMenus();
        QObject *control = row.control();
        ASSERT_TRUE(control) << row.what;
        EXPECT_FALSE(control->property("enabled").toBool()) << row.what << " with nothing to act on";
        EXPECT_EQ(control->property("toolTip").toString(), row.reason) << row.what;
        EXPECT_EQ(control->property("statusTip").toString(), row.reason) << row.what;
        if (control->isWidgetType())
            EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), row.reason)
                << row.what;
        row.ready();
        openTheMenus();
        control = row.control();
        EXPECT_TRUE(control->property("enabled").toBool()) << row.what << " with something to act on";
        EXPECT_NE(control->property("toolTip").toString(), row.reason) << row.what;
    }
}

// Controls say where the user pressed what they did or why they can't when the window
// alone would not show it. Those whose answer the desktop gives say so when nothing on the
// desktop gives it (here none does: no file manager on the session bus, no browser, mail
// program, folder or photo application), naming the address or the photo: the failure
// reached the log alone, or the main window's banner behind the preview. The preview's
// Copy opens its sheet over the preview, and its crop Copy says in the preview what it
// copied. Those whose
// effect the sheet may not show (a mark nothing carried, a folder read again unchanged)
// say what they did in the status line.
TEST_F(ControlAnswers, ControlsSayWhatTheyDidOrWhyNotWhereTheUserPressed)
{
    const auto banner = [&] { return main().windowMessages().banner().shown ? main().windowMessages().banner().text.trimmed() : QString(); };
    const auto statusFirstPart = [&] { return main().views().statusBar->text()->text().section(QStringLiteral("  \u00B7  "), 0, 0); };
    const auto trigger = [this](CommandAction *found, const char *what) {
        main().windowMessages().hideBanner();
        ASSERT_TRUE(found && found->isEnabled()) << what;
        found->trigger();
    };
    const auto item = [&](const char *command) {
        return [this, trigger, command] { trigger(menuItem(QString::fromLatin1(command)), command); };
    };
    const auto itemNamed = [&](const char *command, const char *words) {
        return [this, trigger, command, words] {
            for (CommandAction *found : delegate.menuBar()->findChildren<CommandAction *>())
                if (found->command() == QLatin1String(command) && found->text() == QLatin1String(words))
                    return trigger(found, words);
            FAIL() << words;
        };
    };
    const QString day = root.filePath(QStringLiteral("Day 1"));
    const auto flashed = [&] { return main().preview()->flashView() ? main().preview()->flashView()->text() : QString(); };
    // The sheet opened over the preview window, where the user pressed.
    const auto sheetOnPreview = [&] {
        auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return sheet && sheet->parentWidget() && sheet->parentWidget()->window() == main().preview() ? sheet->windowTitle()
                                                                                                       : QString();
    };
    const auto closeSheetOnPreview = [&] {
        if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            sheet->reject();
    };
    struct Row
    {
        const char *what;
        std::function<void()> press;
        std::function<QString()> shown;
        QString said;
    };
    const Row rows[] = {
        {"Edit › Show in File Manager", item("showInFinder"), banner,
         "No file manager on this desktop opened " + root.filePath(QStringLiteral("Day 1")) + "."},
        {"Help › Event Guide", item("showGuide"), banner, QStringLiteral("No web browser on this desktop opened https://korvelo.app.")},
        {"Help › Email Support", item("emailSupport"), banner,
         QStringLiteral("No mail program on this desktop opened support@korvelo.app.")},
        {"Help › Korvelo Website", item("openSite"), banner,
         QStringLiteral("No web browser on this desktop opened https://korvelo.app.")},
        {"Help › What's New", item("openWhatsNew"), banner,
         QStringLiteral("No web browser on this desktop opened https://korvelo.app/releases/.")},
        {"Preview › Edit",
         [&] {
             main().previewWiring().showLoupe(0);
             main().preview()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(main().preview()));
             main().preview()->toolbar()->edit()->click();
         },
         flashed,
         QStringLiteral("The photo couldn't be opened: no application is set to edit it. Choose one under Image › Edit in.")},
        // The grid whose selection the preview's Select and Deselect change lies behind it.
        {"Preview › Select, the photo chosen", [&] { main().preview()->toolbar()->select()->click(); }, flashed,
         QStringLiteral("IMG_0.JPG is selected already · 2 selected")},
        {"Preview › Deselect", [&] { main().preview()->toolbar()->deselect()->click(); }, flashed,
         QStringLiteral("IMG_0.JPG deselected · 1 selected")},
        {"Preview › Deselect, the photo not chosen", [&] { main().preview()->toolbar()->deselect()->click(); }, flashed,
         QStringLiteral("IMG_0.JPG isn't selected · 1 selected")},
        {"Preview › Select", [&] { main().preview()->toolbar()->select()->click(); }, flashed,
         QStringLiteral("IMG_0.JPG selected · 2 selected")},
        {"Preview › Copy", [&] { main().preview()->toolbar()->copy()->click(); }, sheetOnPreview,
         QStringLiteral("Copy/Move Photos")},
        {"Preview › Share",
         [&] {
             closeSheetOnPreview();
             main().preview()->toolbar()->share()->click();
         },
         [&] { return flashed().section(QStringLiteral(" in "), 0, 0); }, QStringLiteral("1 photo ready to share")},
        {"Preview › Crop › Copy, the photo uncropped", [&] { main().preview()->side()->cropCopy()->click(); }, flashed,
         QStringLiteral("This photo has no crop to copy.")},
        {"Preview › Crop › Copy",
         [&] {
             main().cropTool().cropChanged(QRectF(0.1, 0.1, 0.6, 0.6), 0);
             main().preview()->side()->cropCopy()->click();
         },
         flashed, QStringLiteral("Crop copied")},
        {"Edit › Clear Transferred, none marked", item("clearTransferred"), statusFirstPart,
         QStringLiteral("Nothing was marked transferred")},
        {"Edit › Clear Transferred, two marked",
         [&] {
             ASSERT_NO_FATAL_FAILURE(putBack());
             SheetTargets::markTransferred(day + QStringLiteral("/IMG_0.JPG"));
             SheetTargets::markTransferred(day + QStringLiteral("/IMG_1.JPG"));
             item("clearTransferred")();
         },
         statusFirstPart, QStringLiteral("Transferred mark cleared from 2 photos")},
        {"View › Rescan", itemNamed("rescan", "Rescan"), statusFirstPart, QStringLiteral("Rescanned: 3 photos")},
        {"View › Refresh, the folder as it was", itemNamed("rescan", "Refresh"), statusFirstPart,
         QStringLiteral("Nothing changed in this folder")},
    };
    for (const Row &row : rows) {
        ASSERT_NO_FATAL_FAILURE(row.press());
        EXPECT_TRUE(Wait::until([&] { return row.shown() == row.said; })) << row.what << " shows \"" << row.shown().toStdString() << '"';
    }
}

// A command that looks for photos and finds none says what it found in the status line
// (it left an emptied selection or sheet with no word why), from the one place where
// Select commands and view filters end; one that finds some, or the next change, says
// nothing of it.
TEST_F(ControlAnswers, CommandsThatFindNoPhotosSaySoInTheStatusLine)
{
    const auto statusLine = [&] { return main().views().statusBar->text()->text(); };
    // The sheet's three photos are unrated, unclassed, uncropped, untagged and never sent.
    struct Finder
    {
        const char *command;
        std::optional<int> tag;
        QString none;
    };
    const Finder finders[] = {
        {"selectByRating", 5, QStringLiteral("No photos are rated 5 stars")},
        {"selectByRating", 6, QStringLiteral("No photos are rated")},
        {"selectByClass", 1, QStringLiteral("No photos are in color class 1")},
        {"selectByClass", 9, QStringLiteral("No photos have a color class")},
        {"selectCropped", {}, QStringLiteral("No photos are cropped")},
        {"selectRotated", {}, QStringLiteral("No photos are rotated")},
        {"selectTagged", {}, QStringLiteral("No photos are tagged")},
        {"selectTransferred", {}, QStringLiteral("No photos are marked transferred")},
        {"viewRating", 5, QStringLiteral("No photos are rated 5 stars")},
        {"viewRating", 1, QStringLiteral("No photos are rated 1 star or more")},
        {"viewColorClass", 1, QStringLiteral("No photos are in color class 1")},
        {"viewTagged", {}, QStringLiteral("No photos match")},
    };
    for (const auto &[command, tag, none] : finders) {
        ASSERT_NO_FATAL_FAILURE(putBack());
        EXPECT_FALSE(statusLine().contains(none)) << command;
        CommandAction *item = menuItem(QString::fromLatin1(command), tag);
        ASSERT_TRUE(item) << command;
        item->trigger();
        EXPECT_TRUE(statusLine().startsWith(none + QStringLiteral("  \u00B7  "))) << command << " " << tag.value_or(-1) << ": " << statusLine().toStdString();
        // View's three "All" choices show the sheet whole again.
        menuItem(QStringLiteral("viewAll"))->trigger();
        menuItem(QStringLiteral("viewRating"), 0)->trigger();
        menuItem(QStringLiteral("viewColorClass"), -1)->trigger();
        EXPECT_FALSE(statusLine().contains(none)) << command << ", then View's All choices";
    }
    for (const auto &[command, tag] : {std::pair{"selectByRating", 0}, std::pair{"selectByClass", 0}}) {
        ASSERT_NO_FATAL_FAILURE(putBack());
        menuItem(QString::fromLatin1(command), tag)->trigger();
        EXPECT_EQ(main().grid()->selectedItems().size(), 3) << command;
        EXPECT_FALSE(statusLine().startsWith(QStringLiteral("No photos"))) << command;
    }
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

// The chosen segment of a segmented control looks chosen on the preview's dark chrome, and
// a screen reader hears it checked: the preview's clipping choice, which marks the clipped
// highlights over the picture, and the film strip's Selected, which lists only the selected
// photos, or says that none are.
TEST_F(ControlAnswers, PreviewSegmentsShowTheirChoiceAndAct)
{
    const QString bright = root.filePath(QStringLiteral("Bright"));
    ASSERT_TRUE(QDir().mkpath(bright));
    for (const char *name : {"White_1.JPG", "White_2.JPG", "White_3.JPG"})
        Fixtures::writeJpeg(bright, QString::fromLatin1(name), {.colour = Qt::white});
    main().sheetTabs().open({bright}, false, false, false, false);
    ASSERT_TRUE(Wait::until([&] { return main().sheetDataSource().numberOfItems() == 3; }));
    main().grid()->setSelection({0, 2});
    main().didSelectItems({0, 2});
    main().previewWiring().showLoupe(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main().preview()));
    LoupeView *pane = main().preview()->pane();
    ASSERT_TRUE(Wait::until([&] { return !main().pipeline()->loupeImage(main().library()->photos().at(0).url()).isNull(); }));
    QCoreApplication::processEvents();
    const QImage unmarked = pane->grab().toImage();

    // A segment's mean colour: the chosen one's fill, not a shade, sets it apart.
    const auto meanColour = [](QWidget *segment) {
        const QImage look = segment->grab().toImage();
        qint64 red = 0, green = 0, blue = 0;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x) {
                const QRgb pixel = look.pixel(x, y);
                red += qRed(pixel);
                green += qGreen(pixel);
                blue += qBlue(pixel);
            }
        const qint64 count = qint64(look.width()) * look.height();
        return std::array<qint64, 3>{red / count, green / count, blue / count};
    };
    const auto looksChosen = [&](SegmentedControl *control, int chosen, int other) {
        const std::array<qint64, 3> on = meanColour(control->segment(chosen));
        const std::array<qint64, 3> off = meanColour(control->segment(other));
        return std::abs(on[0] - off[0]) + std::abs(on[1] - off[1]) + std::abs(on[2] - off[2]) > 60;
    };
    const auto heardChecked = [](QWidget *segment) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(segment)->state();
        return state.checkable && state.checked;
    };

    SegmentedControl *clipping = main().preview()->side()->clipping();
    QTest::mouseClick(clipping->segment(1), Qt::LeftButton);
    EXPECT_EQ(clipping->selectedSegment(), 1);
    EXPECT_TRUE(heardChecked(clipping->segment(1)));
    EXPECT_FALSE(heardChecked(clipping->segment(0)));
    EXPECT_TRUE(looksChosen(clipping, 1, 0)) << "Highlights looks chosen";
    EXPECT_TRUE(Wait::until([&] { return pane->grab().toImage() != unmarked; })) << "the clipped highlights are marked";
    QTest::mouseClick(clipping->segment(0), Qt::LeftButton);
    EXPECT_TRUE(looksChosen(clipping, 0, 1)) << "Off looks chosen again";
    EXPECT_TRUE(Wait::until([&] { return pane->grab().toImage() == unmarked; })) << "Off takes the marks away";

    SegmentedControl *scope = main().preview()->strip()->scope();
    ASSERT_EQ(main().preview()->strip()->items().size(), 3);
    QTest::mouseClick(scope->segment(1), Qt::LeftButton);
    EXPECT_TRUE(heardChecked(scope->segment(1)));
    EXPECT_TRUE(looksChosen(scope, 1, 0)) << "Selected looks chosen";
    EXPECT_EQ(main().preview()->strip()->items().size(), 2) << "the strip lists the two selected photos";

    // The preview's Deselect takes the last selected photo out of the selection.
    QTest::mouseClick(scope->segment(0), Qt::LeftButton);
    main().grid()->setSelection({0});
    main().preview()->toolbar()->deselect()->click();
    ASSERT_TRUE(main().grid()->selectedItems().isEmpty());
    QTest::mouseClick(scope->segment(1), Qt::LeftButton);
    EXPECT_EQ(main().preview()->strip()->items().size(), 3);
    ASSERT_TRUE(main().preview()->flashView());
    EXPECT_EQ(main().preview()->flashView()->text(), QStringLiteral("No photos are selected: the film strip shows them all."));
}

// A right-click on a photo opens the photo menu in the sheet's Loupe tool as in its
// Selection tool: the mouse's own click through the X server, with the culling keyboard's
// monitors in front as in every ordinary run.
TEST_F(ControlAnswers, RightClickOnAPhotoOpensThePhotoMenuInEitherTool)
{
    EventMonitors monitors{delegate.main(), true};
    for (const auto &[tool, loupe] : {std::pair{"Selection", false}, std::pair{"Loupe", true}}) {
        SegmentedControl *tools = main().views().toolbar->cursorMode();
        QTest::mouseClick(tools->segment(loupe ? 1 : 0), Qt::LeftButton);
        ASSERT_EQ(main().grid()->loupeCursor(), loupe) << tool;
        const QPoint at = main().grid()->viewport()->mapToGlobal(main().grid()->visualRect(2).center());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                                QString::number(at.y()), QStringLiteral("click"),
                                                                QStringLiteral("3")}),
                  0);
        EXPECT_TRUE(Wait::until([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); })) << tool;
        EXPECT_EQ(main().grid()->selectedItems(), QList<int>{2}) << tool << ": the menu acts on the photo clicked";
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }
}

#include "ControlAnswersTests.moc"
