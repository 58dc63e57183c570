/*
 * Checks how the sheet's container and the empty sheet take dropped items, and how the container
 * shares its height and width among bars, body, side pane and status bar. Dropped files are
 * offered to onDropFiles first, and its answer decides whether their parent folders are also
 * passed to onDropFolders. The fixture builds a small folder tree in a temporary directory and
 * records both callbacks; a test sets takeFiles before it drops. Layout is read straight after
 * each change, so the container has to place its children at once.
 */
#include "Korvelo/SheetChrome/DroppedItems.h"
#include "Korvelo/SheetChrome/EmptySheet.h"
#include "Korvelo/SheetChrome/SheetContainer.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drop events reach a widget from Qt only during a real drag; tests hand them over
// directly.
struct DropTarget : SheetContainer
{
    using SheetContainer::dropEvent;
};
// Opens up dropEvent in the same way, and inherits the constructors so that a test can give it a
// parent window.
struct EmptyDropTarget : EmptySheet
{
    using EmptySheet::EmptySheet;
    using EmptySheet::dropEvent;
};

class SheetContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without its folders.
        ASSERT_TRUE(temp.isValid());
        root = temp.path();
        QDir(root).mkpath(QStringLiteral("Shoot/Ceremony"));
        QDir(root).mkpath(QStringLiteral("Other"));
        for (const char *name : {"Shoot/A.jpg", "Shoot/B.jpg", "Other/C.jpg"})
            touch(path(name));
        // Reads takeFiles at the moment of the drop, so a test can change the answer between drops
        // on the same container.
        container.onDropFiles = [this](const QStringList &list) {
            files.append(list);
            return takeFiles;
        };
        container.onDropFolders = [this](const QStringList &list) { folderCalls.append(list); };
    }

    QString path(const char *name) const { return root + QLatin1Char('/') + QString::fromUtf8(name); }
    static void touch(const QString &file)
    {
        QFile f(file);
        // A failed assertion returns from touch alone; the caller goes on, though the test is
        // marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // A drop event only points at its data, so the caller has to keep the result alive until the
    // event has been handled.
    static std::unique_ptr<QMimeData> drag(const QList<QUrl> &urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }
    QList<QUrl> local(std::initializer_list<const char *> names) const
    {
        QList<QUrl> urls;
        for (const char *name : names)
            urls.append(QUrl::fromLocalFile(path(name)));
        return urls;
    }

    // Drops `data` on the container from another program; whether it was accepted.
    bool drop(DropTarget &target, const QMimeData *data)
    {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so an accepted event afterwards means that the target accepted it.
        event.ignore();
        target.dropEvent(&event);
        return event.isAccepted();
    }

    QTemporaryDir temp;
    QString root;
    DropTarget container;
    bool takeFiles = false;
    QList<QStringList> files;
    QList<QStringList> folderCalls;
};

} // namespace

TEST_F(SheetContainerTest, DropsGiveTheFilesAndFoldersTheOwnerAsksFor)
{
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        bool take;
        bool accepted;
        // One inner list per call of the callback: an empty outer list means it was not called at
        // all.
        QList<QStringList> files;
        QList<QStringList> folders;
    };
    // With A.jpg and Other dropped, taking the files leaves just Other to open; declining them
    // puts A.jpg's folder, Shoot, in front of it. Two declined photos from Shoot name that folder
    // once, while folders dropped themselves are passed on as they came, a repeated one included.
    // A drop without local files is refused and calls neither callback.
    const Case cases[] = {
        {"photo and folder, files taken", local({"Shoot/A.jpg", "Other"}), true, true,
         {{path("Shoot/A.jpg")}}, {{path("Other")}}},
        {"photo and folder, files declined", local({"Shoot/A.jpg", "Other"}), false, true,
         {{path("Shoot/A.jpg")}}, {{path("Shoot"), path("Other")}}},
        {"two photos of one folder, declined", local({"Shoot/A.jpg", "Shoot/B.jpg"}), false, true,
         {{path("Shoot/A.jpg"), path("Shoot/B.jpg")}}, {{path("Shoot")}}},
        {"a vanished item counts as a file", local({"Shoot/Gone.jpg"}), false, true,
         {{path("Shoot/Gone.jpg")}}, {{path("Shoot")}}},
        {"folders alone", local({"Shoot/Ceremony", "Other", "Shoot/Ceremony"}), false, true,
         {}, {{path("Shoot/Ceremony"), path("Other"), path("Shoot/Ceremony")}}},
        {"remote URLs are no files", {QUrl(QStringLiteral("sftp://host/photos/A.jpg")),
                                      QUrl(QStringLiteral("trash:/A.jpg"))}, true, false, {}, {}},
        {"no URLs at all", {}, true, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The container and its records serve all the cases, so each starts from empty lists.
        files.clear();
        folderCalls.clear();
        takeFiles = c.take;
        const auto data = drag(c.urls);
        EXPECT_EQ(drop(container, data.get()), c.accepted);
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(folderCalls, c.folders);
    }
}

TEST_F(SheetContainerTest, OddNamesAndThousandsOfFilesGiveEachFolderOnce)
{
    // A line break, a control character and a tab must come through the URL and back unchanged.
    const QString odd = path("Shoot") + QStringLiteral("/line\nbreak\x01\tname.jpg");
    touch(odd);
    QList<QUrl> urls = {QUrl::fromLocalFile(odd)};
    // These files are never created. They still count as files, and all 5000 lead to the one
    // folder Other.
    for (int i = 0; i < 5000; ++i)
        urls.append(QUrl::fromLocalFile(path("Other") + QStringLiteral("/IMG_%1.jpg").arg(i)));
    const auto data = drag(urls);
    // Folders come in the order their first item was dropped: the odd name is first, so Shoot
    // leads.
    EXPECT_EQ(DroppedItems::folders(data.get()), QStringList({path("Shoot"), path("Other")}));
    EXPECT_TRUE(drop(container, data.get()));
    // The lines below read the first element, which an empty list does not have.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().size(), 5001);
    EXPECT_EQ(files.first().first(), odd);
    EXPECT_EQ(folderCalls, QList<QStringList>({{path("Shoot"), path("Other")}}));
}

TEST_F(SheetContainerTest, DragsFromTheContainersOwnWindowAreRefused)
{
    QWidget window;
    auto *sheet = new SheetContainer(&window);
    auto *grid = new QWidget(&window);
    QWidget elsewhere;
    const auto photos = drag(local({"Shoot/A.jpg"}));
    const auto remote = drag({QUrl(QStringLiteral("sftp://host/A.jpg"))});

    // The grid is a sibling of the sheet and not its child, so the refusal goes by the window they
    // share.
    EXPECT_FALSE(sheet->acceptsDrag(photos.get(), grid));
    EXPECT_FALSE(sheet->acceptsDrag(photos.get(), sheet));
    EXPECT_TRUE(sheet->acceptsDrag(photos.get(), &elsewhere));
    // Qt gives no source widget for a drag that comes from another program.
    EXPECT_TRUE(sheet->acceptsDrag(photos.get(), nullptr));
    EXPECT_FALSE(sheet->acceptsDrag(remote.get(), nullptr));

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, photos.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Move is offered too, but the container settles on copy, so the source is not told that its
    // files were moved away.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
}

TEST_F(SheetContainerTest, BarsStackFromTheTopAndHiddenOnesTakeNoSpace)
{
    auto *tabs = new QWidget;
    auto *toolbar = new QWidget;
    auto *timeStrip = new QWidget;
    auto *reviewBar = new QWidget;
    auto *grid = new QWidget;
    auto *loupe = new QWidget;
    // Hidden explicitly, so showing the container does not bring it up with the other children.
    timeStrip->hide();
    container.setTabs(tabs);
    container.setToolbar(toolbar);
    container.setTimeStrip(timeStrip);
    container.setReviewBar(reviewBar);
    container.setBody({grid, loupe});
    container.resize(1119, 800);
    container.show();

    EXPECT_EQ(tabs->geometry(), QRect(0, 0, 1119, 26));
    EXPECT_EQ(toolbar->geometry(), QRect(0, 26, 1119, 34));
    EXPECT_TRUE(timeStrip->isHidden());
    // Tabs of 26 and a toolbar of 34 end at 60, where the review bar follows directly because the
    // hidden strip takes nothing. The body gets the rest: 800 - 94 = 706.
    EXPECT_EQ(reviewBar->geometry(), QRect(0, 60, 1119, 34));
    EXPECT_EQ(grid->geometry(), QRect(0, 94, 1119, 706));
    // The body views lie on top of each other in the same area.
    EXPECT_EQ(loupe->geometry(), grid->geometry());

    timeStrip->show();
    // The strip takes 34 and pushes the review bar from 60 to 94. With a status bar of 22 at the
    // bottom, the body runs from 128 to 778, which is 650.
    EXPECT_EQ(reviewBar->geometry(), QRect(0, 94, 1119, 34));
    auto *status = new QWidget;
    container.setStatus(status);
    EXPECT_EQ(status->geometry(), QRect(0, 778, 1119, 22));
    EXPECT_EQ(grid->geometry(), QRect(0, 128, 1119, 650));
}

// A side pane narrows the body views beside it, between the bars and the status bar, at
// most to half the sheet; hidden, it gives the width back.
TEST_F(SheetContainerTest, ASidePaneNarrowsTheBodyAndHiddenGivesTheWidthBack)
{
    auto *tabs = new QWidget;
    auto *grid = new QWidget;
    auto *status = new QWidget;
    auto *pane = new QWidget;
    container.setTabs(tabs);
    container.setBody({grid});
    container.setStatus(status);
    container.setSidePane(pane, 360);
    container.resize(1119, 800);
    container.show();

    // The height is 800 less 26 for the tabs and 22 for the status bar, 752.
    EXPECT_EQ(grid->geometry(), QRect(0, 26, 1119 - 360, 752));
    EXPECT_EQ(pane->geometry(), QRect(1119 - 360, 26, 360, 752));
    container.resize(600, 800);
    // Half of 600 is 300, less than the 360 asked for, so the pane gets 300.
    EXPECT_EQ(pane->geometry(), QRect(300, 26, 300, 752));
    EXPECT_EQ(grid->geometry(), QRect(0, 26, 300, 752));
    pane->hide();
    EXPECT_EQ(grid->geometry(), QRect(0, 26, 600, 752));
}

TEST_F(SheetContainerTest, TheEmptySheetOpensDroppedFoldersFromAnySourceAndReturnPressesOpen)
{
    QWidget window;
    auto *empty = new EmptyDropTarget(&window);
    QList<QStringList> opened;
    int opens = 0;
    empty->onDropFolder = [&opened](const QStringList &list) { opened.append(list); };
    empty->onOpenFolder = [&opens] { ++opens; };
    window.resize(800, 600);
    empty->resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    // Return is sent to the window and has to reach the button from there, which needs the window
    // to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto data = drag(local({"Shoot/A.jpg", "Other"}));
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    empty->dropEvent(&event);
    EXPECT_TRUE(event.isAccepted());
    // The photo stands for its folder, and both folders arrive in one call.
    EXPECT_EQ(opened, QList<QStringList>({{path("Shoot"), path("Other")}}));

    const QRect button = empty->openButton()->geometry();
    // QRect::bottom is the last row inside the rectangle, hence the added 1. The button ends 70
    // above the middle of the 600 high sheet, at 230.
    EXPECT_EQ(button.bottom() + 1, 300 - 70);
    // Within 1, because an odd width cannot be centred exactly on whole pixels.
    EXPECT_NEAR(button.x() + button.width() / 2.0, 400, 1);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(opens, 1);
}
