#include "tests/Korvelo/ProjectSheet/WeddingWindowFixture.h"

#include "Korvelo/ProjectSheet/ReplyDropArea.h"
#include "KorveloCore/Projects/WeddingList.h"
#include "tests/Korvelo/ProjectSheet/ShootClients.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

const QString reply = QStringLiteral("Here is your list:\n```\nKORVELO WEDDINGS 1\nName: Weddings 2027\n"
                                     "2027-08-20 | Eve & Finn | Wedding | Sam | 3\n"
                                     "2027-06-12 | Anna & Ben | Wedding | Tom | 1\n"
                                     "2027-06-12 | ANNA & BEN | Wedding | Tom | 1\n"
                                     "Check: Eve & Finn's second day venue\n```\nAnything else?");

QStringList jobLines(const QString &prefix)
{
    QStringList lines;
    for (const QString &name : QDir(LightroomLink::jobsFolder()).entryList(QDir::Files | QDir::Hidden)) {
        for (const QString &line : QString::fromUtf8(TestFiles::contents(LightroomLink::jobsFolder() + u'/' + name)).split('\n'))
            if (line.startsWith(prefix))
                lines.append(line.mid(prefix.size()));
    }
    return lines;
}

} // namespace

// The name proposes the season the bookings are for: from October on, the next year's.
TEST_F(WeddingWindow, ProposesNextYearsSeasonFromOctober)
{
    const struct
    {
        QDate today;
        const char *name;
    } cases[] = {{{2026, 9, 30}, "Weddings 2026"}, {{2026, 10, 1}, "Weddings 2027"}, {{2026, 11, 15}, "Weddings 2027"}};
    for (const auto &when : cases) {
        now = when.today.startOfDay().addSecs(12 * 3600);
        auto view = window();
        EXPECT_EQ(control<QLineEdit>(*view, "Season")->text(), when.name) << when.today.toString().toStdString();
    }
}

// Create Project waits for a name that makes a folder, the projects folder and, while
// backing up, the backup folder; a name of dots or blanks never makes one.
TEST_F(WeddingWindow, CreateWaitsForANameThatMakesAFolderAndItsPlaces)
{
    auto view = window();
    QPushButton *create = control<QPushButton>(*view, "Create Project");
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->isEnabled()) << "no projects folder yet";
    folderAnswers = {projects};
    control<QPushButton>(*view, "Choose Folder")->click();
    EXPECT_EQ(asked, QStringList{"Where do your projects live?"});
    EXPECT_FALSE(create->isEnabled()) << "backing up with no backup folder";
    control<QCheckBox>(*view, "Back up every photo as it's copied")->click();
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(shown<QLabel>(*view, "One copy"), "Only one copy of each photo will exist.");

    QLineEdit *name = control<QLineEdit>(*view, "Season");
    for (const char *typed : {"", "   ", ".", "..", " .. "}) {
        name->clear();
        QTest::keyClicks(name, typed);
        EXPECT_FALSE(create->isEnabled()) << '"' << typed << '"';
        view->create();
    }
    EXPECT_EQ(entries(projects), QStringList()) << "nothing made in the projects folder";
    EXPECT_EQ(entries(m_folder.path()), (QStringList{"Backups", "Projects"})) << "nor in its parent";
    EXPECT_EQ(name->placeholderText(), "Weddings 2027");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(closed, 0) << "Return does nothing while the action is disabled";
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(created.isEmpty());
}

// A fenced list pasted in adds its bookings once each, in date order; Create makes the
// season's file, shoot folders, backup folder, register entry and collection sets.
TEST_F(WeddingWindow, CreatesTheSeasonFromAPastedList)
{
    auto view = window();
    view->show();
    QTest::mouseClick(control<QToolButton>(*view, "Fill In from ChatGPT or Claude"), Qt::LeftButton);
    control<QPushButton>(*view, "Copy Prompt")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), WeddingList::prompt());
    EXPECT_EQ(control<QPushButton>(*view, "Copy Prompt")->text(), "Copied");
    QGuiApplication::clipboard()->setText(reply);
    control<QPushButton>(*view, "Paste Reply")->click();
    EXPECT_EQ(clientsOf(view->form().shoots), (QStringList{"Anna & Ben", "Eve & Finn"}));
    EXPECT_EQ(control<QWidget>(*view, "Shoots")->property("title").toString(), "Shoots (2)");
    EXPECT_TRUE(shown<QLabel>(*view, "To check").contains("Eve &amp; Finn's second day venue"));

    folderAnswers = {projects, backups};
    control<QPushButton>(*view, "Choose Folder")->click();
    control<QPushButton>(*view, "Choose Backup folder")->click();
    EXPECT_EQ(asked, (QStringList{"Where do your projects live?", "Where do backups go?"}));
    EXPECT_TRUE(shown<QLabel>(*view, "Creates").endsWith(" \u203A Weddings 2027"));
    EXPECT_EQ(shown<QLabel>(*view, "Same drive"), "That's the same drive as the RAWs: if the drive fails, both copies go.");
    QTest::keyClick(control<QLineEdit>(*view, "Season"), Qt::Key_Return);

    ASSERT_EQ(view->form().error, std::nullopt);
    ASSERT_EQ(closed, 1);
    ASSERT_EQ(created.size(), 1);
    const QString season = projects + "/Weddings 2027";
    const std::optional<Project> saved = Project::load(season);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Weddings 2027");
    EXPECT_EQ(clientsOf(*saved->shoots), (QStringList{"Anna & Ben", "Eve & Finn"}));
    EXPECT_EQ(saved->shoots->at(1).days, 3);
    EXPECT_EQ(saved->firstDay, QDate(2027, 6, 12).startOfDay());
    EXPECT_EQ(saved->days, 70) << "12 June to 20 August, both counted";
    EXPECT_EQ(saved->backupPath, backups + "/Weddings 2027");
    EXPECT_TRUE(saved->wedding.value_or(false));
    EXPECT_EQ(entries(season + "/RAWS/2027-08-20 Eve & Finn"), (QStringList{"Day 1", "Day 2", "Day 3"}));
    EXPECT_EQ(entries(season + "/RAWS/2027-06-12 Anna & Ben"), QStringList());
    EXPECT_EQ(entries(season + "/FINALS"), (QStringList{"2027-06-12 Anna & Ben", "2027-08-20 Eve & Finn"}));
    EXPECT_TRUE(QFileInfo(backups + "/Weddings 2027").isDir());
    ASSERT_TRUE(ProjectStore::current());
    EXPECT_EQ(ProjectStore::current()->folder, season);
    EXPECT_EQ(Defaults::standard().stringValue(NewProjectForm::rootKey), projects);
    EXPECT_EQ(Defaults::standard().stringValue(NewProjectForm::backupRootKey), backups);
    EXPECT_EQ(jobLines("kind="), QStringList{"collections"});
    const QStringList made = jobLines("make=");
    ASSERT_EQ(made.size(), 8) << "four per shoot";
    EXPECT_EQ(made.first(), "Weddings 2027/Anna & Ben 12{slash}06{slash}27/1st Pass");
    EXPECT_EQ(made.last(), "Weddings 2027/Eve & Finn 20{slash}08{slash}27/Highlights{slash}Promo");
}

// Every refusal names its reason in the bottom bar, keeps the window open and makes
// nothing more.
TEST_F(WeddingWindow, RefusesEachPlaceThatWouldHarmAnotherCopyOrProject)
{
    const QString season = projects + "/Weddings 2027";
    Project other;
    other.name = "Gala";
    other.folder = path("Gala");
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QString backupRoot;
        QString error;
    } cases[] = {
        {"same folder", [] {}, projects, "The backup can't be the same folder."},
        {"backup inside the project", [] {}, season, "The backup can't be inside the project folder."},
        {"a project file there",
         [&] {
             Project there = other;
             there.folder = season;
             ASSERT_TRUE(QDir().mkpath(season));
             there.save();
         },
         backups, "\"Weddings 2027\" already holds a project (Gala): change the name or the first day."},
        {"a link file there",
         [&] {
             ASSERT_TRUE(QDir().mkpath(other.folder));
             other.save();
             ASSERT_TRUE(QDir().mkpath(projects));
             QDir(projects).mkdir("Weddings 2027");
             TestFiles::put(season + "/.korvelo-project-link", other.folder.toUtf8());
             ASSERT_TRUE(Project::load(season)) << "the link reaches the project";
         },
         backups, "\"Weddings 2027\" already holds a project (Gala): change the name or the first day."},
    };
    for (const auto &refused : cases) {
        SCOPED_TRACE(refused.name);
        QDir(season).removeRecursively();
        refused.arrange();
        const QStringList before = entries(projects) + entries(backups);
        folderAnswers = {projects, refused.backupRoot};
        auto view = window();
        control<QPushButton>(*view, "Choose Folder")->click();
        control<QPushButton>(*view, "Choose Backup folder")->click();
        control<QPushButton>(*view, "Create Project")->click();
        EXPECT_EQ(shown<QLabel>(*view, "Error"), refused.error);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(entries(projects) + entries(backups), before);
        EXPECT_FALSE(ProjectStore::current());
    }
}

// A projects folder that takes no new folder says why, and makes nothing.
TEST_F(WeddingWindow, AProjectsFolderThatTakesNothingSaysWhy)
{
    const ImmutableFile locked(projects);
    if (!locked.isSet())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    folderAnswers = {projects};
    auto view = window();
    control<QPushButton>(*view, "Choose Folder")->click();
    control<QCheckBox>(*view, "Back up every photo as it's copied")->click();
    control<QPushButton>(*view, "Create Project")->click();
    EXPECT_TRUE(shown<QLabel>(*view, "Error").startsWith("Couldn't create the folder: ")) << shown<QLabel>(*view, "Error").toStdString();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(entries(projects), QStringList());
}

// A season whose collections job can't be left for Lightroom is made all the same, and the
// user hears that Lightroom won't get its collections, and why.
TEST_F(WeddingWindow, ACollectionsJobThatCantBePlacedIsToldOnceTheSeasonIsMade)
{
    QDir().mkpath(LightroomLink::jobsFolder());
    const ImmutableFile locked(LightroomLink::jobsFolder());
    if (!locked.isSet())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    auto view = window();
    view->show();
    QGuiApplication::clipboard()->setText(reply);
    QTest::mouseClick(control<QToolButton>(*view, "Fill In from ChatGPT or Claude"), Qt::LeftButton);
    control<QPushButton>(*view, "Paste Reply")->click();
    folderAnswers = {projects};
    control<QPushButton>(*view, "Choose Folder")->click();
    control<QCheckBox>(*view, "Back up every photo as it's copied")->click();
    control<QPushButton>(*view, "Create Project")->click();

    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(Project::load(projects + "/Weddings 2027"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().alert.message, "Lightroom won't get the project's collections");
    EXPECT_TRUE(alerts.first().alert.informative.endsWith(" The project itself was saved."));
    EXPECT_EQ(alerts.first().closedBefore, 1) << "told once the window has done its work";
}

// A dropped file of any name with a list fills the shoots; one beyond a reply's size, or
// not UTF-8 text, is never taken as one.
TEST_F(WeddingWindow, DroppedFilesReadUpToAReplysSize)
{
    const QString small = path("bookings.txt");
    const QString huge = path("weddings.korvelo");
    const QString binary = path("photo.jpg");
    TestFiles::put(small, reply.toUtf8());
    TestFiles::put(huge, reply.toUtf8() + QByteArray(ReplyDropArea::largestReply, ' '));
    TestFiles::put(binary, QByteArray("\xff\xd8\xff\xe0 KORVELO WEDDINGS 1\n2027-06-12 | A | Wedding | | 1", 50));
    const struct
    {
        QString file;
        qsizetype shoots;
        std::optional<QString> problem;
    } cases[] = {{small, 2, std::nullopt}, {huge, 0, WeddingSeasonForm::unreadable}, {binary, 0, WeddingSeasonForm::unreadable}};
    for (const auto &dropped : cases) {
        SCOPED_TRACE(dropped.file.toStdString());
        auto view = window();
        QTest::mouseClick(control<QToolButton>(*view, "Fill In from ChatGPT or Claude"), Qt::LeftButton);
        auto *area = view->findChild<ReplyDropArea *>();
        QSignalSpy arrived(area, &ReplyDropArea::textArrived);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped.file)});
        ASSERT_TRUE(area->drop(data));
        ASSERT_TRUE(arrived.wait());
        EXPECT_EQ(view->form().shoots.size(), dropped.shoots);
        EXPECT_EQ(view->form().problem, dropped.problem);
        EXPECT_EQ(shown<QLabel>(*view, "Reply problem"), dropped.problem.value_or(QString()));
    }
}
