// "Show in File Manager" as the desktop meets it: the controller asks whatever answers
// org.freedesktop.FileManager1 on the session bus, here a stand-in on the test's own bus.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "tests/support/TestFiles.h"

#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A file manager's ShowItems, answered from a thread of its own: the program's blocking
// call then crosses the bus as it does to a real file manager.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        QMutexLocker lock(&m_mutex);
        m_shown = uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

class ShowInFileManager : public testing::Test
{
protected:
    void SetUp() override
    {
        thread.start();
        standIn.moveToThread(&thread);
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    void TearDown() override
    {
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(bus.name());
        thread.quit();
        thread.wait();
    }

    QThread thread;
    FileManagerStandIn standIn;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager-stand-in"));
    QTemporaryDir dir;
    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(ShowInFileManager, TheChosenPhotosFilesAreShownSelected)
{
    for (const char *name : {"IMG_1.CR3", "IMG_1.JPG", "IMG_2.CR3"})
        TestFiles::put(dir.filePath(QString::fromLatin1(name)), name);
    controller.setGrid(&grid);
    controller.sheetTabs().open({dir.path()}, false, false, false, false);
    grid.setSelection({1});
    controller.folderChanges().showInFileManager();
    EXPECT_EQ(standIn.shown(), QStringList{QUrl::fromLocalFile(dir.filePath(QStringLiteral("IMG_2.CR3"))).toString()});
}

#include "ShowInFileManagerTests.moc"
