// The program's tall windows on a laptop's 1366 x 768 screen (and on a desktop's, where the
// suite runs again) as a desktop shows them: each framed by a window manager with a title
// bar, beside a panel along the screen's foot. A window that opens as tall as the bare
// screen would hide its top under the title bar or its foot under the panel.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/FolderOrganiser/Sheet/Footer.h"
#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class WindowsInAFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_LT(available().height(), QGuiApplication::primaryScreen()->size().height())
            << "no panel: the window manager left the whole screen free";
        ProjectStore::setCurrent(std::nullopt);
        Defaults::standard().setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        main().windowMessages().setAlertRunner([](const Alert &) { return 0; });
        delegate.buildMenu();
        for (int i = 1; i <= 3; ++i)
            Fixtures::writeJpeg(root.path(), QStringLiteral("IMG_%1.JPG").arg(i));
        main().sheetTabs().newTab();
        main().sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return main().library() && main().sheetDataSource().numberOfItems() == 3; }));
        main().window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main().window()));
        ASSERT_TRUE(framed(*main().window())) << "no window manager framed the main window";
        main().grid()->setSelection({0, 1});
        main().didSelectItems({0, 1});
    }

    MainController &main() { return delegate.main(); }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Whether the window manager has put its frame around `window` (it does so a moment
    // after the window shows).
    static bool framed(const QWidget &window)
    {
        return Wait::until([&] { return window.frameGeometry().height() > window.height(); });
    }

    // Runs the menu item that sends `command`, as a user choosing it does.
    void choose(const QString &command) { chooseMenuCommand(delegate.menuBar(), command); }

    // The window of kind `Window` that `open` brings up, once shown and framed.
    template<typename Window>
    static Window *opened(const std::function<void()> &open)
    {
        open();
        Window *window = nullptr;
        Wait::until([&] {
            for (QWidget *shown : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<Window *>(shown); candidate && candidate->isVisible())
                    window = candidate;
            return window != nullptr;
        });
        if (!window || !QTest::qWaitForWindowExposed(window) || !framed(*window))
            return nullptr;
        return window;
    }

    // `window` and its frame inside the screen's free area, and `part` of it (in `window`'s
    // coordinates) inside both the window and that area: wholly seen.
    static void expectSeenWhole(const QWidget &window, const QRect &part, const char *what)
    {
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(available().contains(frame))
            << "frame at " << frame.y() << ".." << frame.bottom() << ", free area " << available().y() << ".."
            << available().bottom();
        EXPECT_TRUE(window.rect().contains(part)) << what << " cut by the window's own edge";
        const QRect onScreen(window.mapToGlobal(part.topLeft()), part.size());
        EXPECT_TRUE(available().contains(onScreen))
            << what << " at " << onScreen.y() << ".." << onScreen.bottom() << ", free area " << available().y()
            << ".." << available().bottom();
    }

    QTemporaryDir root;
    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
};

} // namespace

TEST_F(WindowsInAFrame, TheExportWindowShowsItsPresetsHeading)
{
    QDialog *sheet = opened<QDialog>([&] { choose(QStringLiteral("exportPhotos")); });
    ASSERT_NE(sheet, nullptr) << "no Export window";
    ASSERT_EQ(sheet->windowTitle(), QStringLiteral("Export"));
    QListWidget *presets = nullptr;
    for (QListWidget *list : sheet->findChildren<QListWidget *>())
        if (list->accessibleName() == QStringLiteral("Presets"))
            presets = list;
    ASSERT_NE(presets, nullptr);
    const QList<QListWidgetItem *> headings = presets->findItems(QStringLiteral("Presets"), Qt::MatchExactly);
    ASSERT_FALSE(headings.isEmpty());
    const QRect heading = presets->visualItemRect(headings.first());
    const QRect inSheet(presets->viewport()->mapTo(sheet, heading.topLeft()), heading.size());
    expectSeenWhole(*sheet, inSheet, "the Presets heading");
    // Kept off the title bar by a layout's margin at least, as the form beside it is.
    EXPECT_GE(inSheet.top(), sheet->style()->pixelMetric(QStyle::PM_LayoutTopMargin))
        << "the Presets heading sits flush under the title bar";
}

TEST_F(WindowsInAFrame, TheFolderOrganiserShowsItsFooter)
{
    QDialog *project = opened<QDialog>([&] { choose(QStringLiteral("newProject")); });
    ASSERT_NE(project, nullptr) << "no New Project sheet";
    QAbstractButton *organise = nullptr;
    for (QAbstractButton *button : project->findChildren<QAbstractButton *>())
        if (button->text().startsWith(QStringLiteral("Set Up Folders")) && button->isVisible())
            organise = button;
    ASSERT_NE(organise, nullptr);
    FolderOrganiserSheet *organiser =
        opened<FolderOrganiserSheet>([&] { QTest::mouseClick(organise, Qt::LeftButton); });
    ASSERT_NE(organiser, nullptr) << "no Folder Organiser";
    QAbstractButton *guideMe = nullptr;
    for (QAbstractButton *button : organiser->findChildren<QAbstractButton *>())
        if (button->accessibleName() == QStringLiteral("Guide Me"))
            guideMe = button;
    ASSERT_NE(guideMe, nullptr);
    QTest::mouseClick(guideMe, Qt::LeftButton);
    const Footer *footer = organiser->findChild<Footer *>();
    ASSERT_TRUE(footer && Wait::until([&] { return footer->isVisible(); }));
    QApplication::processEvents();
    expectSeenWhole(*organiser, QRect(footer->mapTo(organiser, QPoint()), footer->size()), "the footer");
    // Its controls are read once the footer, shown a moment after the click, is laid out.
    QStringList faults;
    Wait::until([&] { return (faults = WindowFit::faults(*organiser, QGuiApplication::primaryScreen()->size())).isEmpty(); });
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
}

// Each line the Find window reports a search by, the longest a run gives included, read
// whole beside its buttons.
TEST_F(WindowsInAFrame, TheFindWindowShowsEachResultWhole)
{
    HostedWindow *find = opened<HostedWindow>([&] { choose(QStringLiteral("find")); });
    ASSERT_NE(find, nullptr) << "no Find window";
    auto *model = find->findChild<FindModel *>();
    ASSERT_NE(model, nullptr);
    const QString results[] = {
        FindModel::searching(1234),
        FindModel::readingWords(12345),
        FindModel::readingProgress(1234, 12345),
        FindModel::found(1234, 0),
        FindModel::found(0, 12345),
        FindModel::notSaved(2, QStringLiteral("Permission denied while writing /media/card/DCIM/100CANON/IMG_0001.CR3")),
    };
    for (const QString &result : results) {
        SCOPED_TRACE(qPrintable(result));
        model->setResult(result);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList faults = WindowFit::faults(*find, QGuiApplication::primaryScreen()->size());
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }
}

// The headings of the folder dialogs' lists, each read whole and seen without scrolling
// sideways: the Open dialog and the one each Choose… button asks with.
TEST_F(WindowsInAFrame, TheFolderDialogsShowEveryColumnWhole)
{
    const std::pair<const char *, std::function<void()>> dialogs[] = {
        {"Open", [&] { choose(QStringLiteral("openFolder")); }},
        {"Choose", [&] { FolderPanel::choose(main().window(), QStringLiteral("Choose the backup folder")); }},
    };
    for (const auto &[name, open] : dialogs) {
        SCOPED_TRACE(name);
        bool checked = false;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !framed(*dialog))
                return;
            look.stop();
            const auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(Wait::until([&] { return list->isVisible(); }));
            QApplication::processEvents();
            const QHeaderView *header = list->header();
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
                SCOPED_TRACE(qPrintable(heading));
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + 2 * margin, header->sectionSize(column))
                    << "the heading is cut short";
                EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
                    << "the column lies past the list's edge";
            }
            checked = true;
            dialog->reject();
        });
        look.start();
        open();
        EXPECT_TRUE(Wait::until([&] { return checked; }, std::chrono::seconds(30))) << "no folder dialog";
    }
}
