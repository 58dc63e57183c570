#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A camera card on a real file system of its own, put in while the delegate runs.
class AppDelegateCardMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(card.isMounted()) << card.reason().toStdString();
        delegate.showIngest = [this](const IngestRequest &request) { ingests.append(request); };
        delegate.main().sheetTabs().newTab(); // as a launched window has
    }

    void TearDown() override
    {
        for (const char *key : {"cardMountAction", "ingestOnCardMount"})
            Defaults::standard().remove(key);
        ProjectStore::setCurrent(std::nullopt);
    }

    // A photo in `folder` (under the card's root), modified at `modified`.
    void photo(const QString &folder, const QString &name, const QDateTime &modified)
    {
        QDir().mkpath(card.filePath(folder));
        const QString path = ImageFiles::writeJpeg(card.filePath(folder + "/" + name), QSize(8, 8));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Two numbered camera folders whose order by name differs from their text order;
    // the lower-numbered one holds the newer photos.
    void twoCameraFolders()
    {
        photo("DCIM/100CANON", "IMG_0100.JPG", older);
        photo("DCIM/99CANON", "IMG_0099.JPG", newer);
    }

    void put(const QString &action) { Defaults::standard().setValue("cardMountAction", action); }

    // The folders of each tab in tab-bar order, "recursive" marked; untitled tabs empty.
    QStringList sheets()
    {
        QStringList shown;
        for (const auto &tab : delegate.main().sheetTabs().tabs()) {
            QStringList folders;
            if (tab->library) {
                for (const QString &folder : tab->library->folders())
                    folders.append(QDir(card.path()).relativeFilePath(folder));
                if (tab->library->isRecursive())
                    folders.append("recursive");
            }
            shown.append(folders.join(" "));
        }
        return shown;
    }

    const QDateTime older = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QDateTime newer = older.addSecs(3600);
    TmpfsMount card{8 << 20};
    AppDelegate delegate{{"/usr/bin/korvelo"}};
    QList<IngestRequest> ingests;
};

} // namespace

// Each choice on a card with two numbered camera folders, into a window whose current
// tab is untitled or already shows a sheet.
TEST_F(AppDelegateCardMount, EachChoiceOpensTheCardItsWay)
{
    twoCameraFolders();
    photo("Elsewhere", "IMG_0001.JPG", older);
    const struct
    {
        const char *name;
        QString action;
        bool sheetShowing;
        QStringList sheets;
        bool ingest;
    } cases[] = {
        {"ingest", "ingest", false, {""}, true},
        {"contact sheet", "contactSheet", false, {"DCIM recursive"}, false},
        {"contact sheet beside a sheet", "contactSheet", true, {"Elsewhere", "DCIM recursive"}, false},
        {"each folder", "eachFolder", false, {"DCIM/99CANON", "DCIM/100CANON"}, false},
        {"each folder beside a sheet", "eachFolder", true, {"Elsewhere", "DCIM/99CANON", "DCIM/100CANON"}, false},
        {"newest folder", "newestFolder", false, {"DCIM/99CANON"}, false},
        {"nothing", "nothing", false, {""}, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        delegate.main().sheetTabs().closeOtherTabs(std::nullopt);
        delegate.main().sheetTabs().closeTab(0);
        ASSERT_EQ(sheets(), QStringList{""});
        if (row.sheetShowing)
            delegate.main().sheetTabs().open({card.filePath("Elsewhere")}, false, false, false, false);
        ingests.clear();
        put(row.action);

        delegate.cardMounted(card.path());

        EXPECT_EQ(sheets(), row.sheets);
        ASSERT_EQ(ingests.size(), row.ingest ? 1 : 0);
        if (row.ingest) {
            EXPECT_TRUE(ingests[0].keepMode);
            EXPECT_FALSE(ingests[0].quick);
            EXPECT_FALSE(ingests[0].project);
            EXPECT_TRUE(ingests[0].extraSources.isEmpty());
        }
    }
}

// Photos in the base folder itself, or too few photo folders, open the whole card.
TEST_F(AppDelegateCardMount, ACardThatIsNotSplitInFoldersOpensWhole)
{
    const struct
    {
        const char *name;
        QString action;
        QStringList photos;
    } cases[] = {
        {"photos beside one folder", "eachFolder", {"DCIM/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG"}},
        {"one photo folder and an empty one", "eachFolder", {"DCIM/100CANON/IMG_0002.JPG", "DCIM/101CANON/"}},
        {"photos beside the newest folder", "newestFolder", {"DCIM/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG"}},
        {"a folder without photos", "newestFolder", {"DCIM/100CANON/", "DCIM/101CANON/notes.txt"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QDir(card.filePath("DCIM")).removeRecursively();
        for (const QString &path : row.photos) {
            const QFileInfo file(card.filePath(path));
            QDir().mkpath(file.path());
            if (file.suffix() == "JPG")
                ImageFiles::writeJpeg(file.filePath(), QSize(8, 8));
            else if (!file.fileName().isEmpty())
                TestFiles::put(file.filePath(), "notes");
        }
        delegate.main().sheetTabs().closeOtherTabs(std::nullopt);
        delegate.main().sheetTabs().closeTab(0);
        put(row.action);

        delegate.cardMounted(card.path());

        EXPECT_EQ(sheets(), QStringList{"DCIM recursive"});
    }
}

// Between folders whose newest photos share their date, the name sorting last wins.
TEST_F(AppDelegateCardMount, NewestFolderTiesGoToTheNameSortingLast)
{
    photo("DCIM/99CANON", "IMG_0099.JPG", older);
    photo("DCIM/100CANON", "IMG_0100.JPG", older);
    photo("DCIM/100CANON", "IMG_0101.JPG", older.addSecs(-60));
    put("newestFolder");

    delegate.cardMounted(card.path());

    EXPECT_EQ(sheets(), QStringList{"DCIM/100CANON"});
}

// A drive that is no camera card is left alone whatever the choice; a card put in
// while a project's view shows goes to that project's ingest even when the choice is
// to do nothing.
TEST_F(AppDelegateCardMount, OnlyCardsCountAndAShownProjectTakesTheCard)
{
    photo("Photos", "IMG_0001.JPG", older);
    put("contactSheet");
    delegate.cardMounted(card.path());
    EXPECT_EQ(sheets(), QStringList{""});
    EXPECT_TRUE(ingests.isEmpty());

    twoCameraFolders();
    put("nothing");
    Project project;
    project.name = "Ada & Ben";
    project.folder = card.filePath("Project");
    delegate.main().projectsAndPeople().openProjectView(project);
    delegate.cardMounted(card.path());
    ASSERT_EQ(ingests.size(), 1);
    ASSERT_TRUE(ingests[0].project);
    EXPECT_EQ(ingests[0].project->folder, project.folder);
    EXPECT_FALSE(ingests[0].keepMode);
    EXPECT_FALSE(ingests[0].quick);
    EXPECT_EQ(sheets(), QStringList{""});
}

// A card whose camera folder shows a moment after the drive is mounted (the desktop
// announced the drive before its folders could be read) still opens as chosen.
TEST_F(AppDelegateCardMount, ACardWhoseFolderShowsAMomentAfterItsMountStillOpens)
{
    put("ingest");
    delegate.didFinishLaunching(); // which listens for drives
    QStringList announced;
    QObject::connect(&Volumes::shared(), &Volumes::mounted, &delegate,
                     [&](const QString &mountPoint) { announced.append(mountPoint); });
    TmpfsMount late(8 << 20);
    ASSERT_TRUE(late.isMounted()) << late.reason().toStdString();
    const QString mountPoint = QDir(late.path()).canonicalPath();
    ASSERT_TRUE(Wait::until([&] { return announced.contains(mountPoint); }));
    EXPECT_TRUE(ingests.isEmpty()); // no camera folder yet: no card

    ASSERT_TRUE(QDir().mkpath(late.filePath("DCIM/100CANON")));
    ImageFiles::writeJpeg(late.filePath("DCIM/100CANON/IMG_0001.JPG"), QSize(8, 8));

    ASSERT_TRUE(Wait::until([&] { return !ingests.isEmpty(); }));
    EXPECT_EQ(ingests.size(), 1);
    EXPECT_TRUE(ingests[0].keepMode);
    delegate.willQuit();
}
