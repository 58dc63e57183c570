// Reading folders with the Cancel panel: a read that is held up shows the panel, which
// counts the folders read so far, and Escape stops it.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/MainWindow/SheetTabs.h"
#include "tests/support/Fixtures.h"
#include "tests/support/FuseFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QProgressDialog *shownPanel()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *panel = qobject_cast<QProgressDialog *>(window); panel && panel->isVisible())
            return panel;
    return nullptr;
}

} // namespace

TEST(MainControllerScan, AHeldUpReadShowsThePanelWithItsCountAndEscapeCancelsIt)
{
    FuseFolder held(FuseFolder::Kind::blockingListing);
    if (!held.isMounted())
        GTEST_SKIP() << held.reason().toStdString();
    QTemporaryDir wedding;
    // The count comes every 25 folders.
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(QDir(wedding.path()).mkpath(QStringLiteral("Part %1").arg(i)));
    Fixtures::writeJpeg(wedding.filePath(QStringLiteral("Part 1")), QStringLiteral("A.jpg"));
    MainController controller;

    // The first folder is read at once; the second holds its listing until Escape.
    QString title;
    QString label;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog *panel = shownPanel();
        if (!panel || !panel->labelText().contains(QStringLiteral("so far")))
            return;
        watch.stop();
        title = panel->windowTitle();
        label = panel->labelText();
        QTest::keyClick(panel, Qt::Key_Escape);
        held.release();
    });
    watch.start(20);
    // Never a hang: a panel that never shows lets the read finish, and the test fails.
    QTimer::singleShot(std::chrono::seconds(30), [&] { held.release(); });
    const std::optional<QList<Photo>> read = controller.sheetTabs().scanWithCancel({wedding.path(), held.path()});
    held.release();
    EXPECT_FALSE(read) << "a cancelled read gives nothing";
    EXPECT_EQ(title, "Reading folders");
    const QString name = QDir(wedding.path()).dirName();
    EXPECT_EQ(label, "Reading " + name + " and its subfolders…\n25 folders so far");
    EXPECT_FALSE(shownPanel());
}
