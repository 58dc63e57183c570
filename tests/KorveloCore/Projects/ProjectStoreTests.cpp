/*
 * Checks the register of projects: folder paths kept in the settings, the projects loaded from
 * them, and the one that is current. The store caches the list it builds, so many tests change a
 * file or the register and then look at whether the next list shows it. A register change or an
 * update drops the cache and posts a notification, which the fixture counts. Because settings and
 * cache are shared by the whole process, SetUp has to clear both before each test. The
 * parameterized suites at the end cover damaged settings and the days on which a project counts as
 * on now.
 */
#include "KorveloCore/Projects/ProjectStore.h"

#include "KorveloCore/Photos/SelectsFolders.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/BackupTestMount.h"
#include "tests/support/TmpfsMount.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

// The days are added to the calendar date before its local midnight is turned into UTC, so a clock
// change in between doesn't move the result by an hour.
QDateTime daysFromToday(qint64 days)
{
    return QDate::currentDate().addDays(days).startOfDay().toUTC();
}

class ProjectStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, ProjectStore::renamedSelectsKey})
            Defaults::standard().remove(key);
        // Names of renamed Selects folders are also kept outside the settings, so removing the key
        // above would not clear them.
        SelectsFolders::setOtherNames({});
        // Removing a project that was never listed is the store's one way to drop a list
        // an earlier test left cached.
        ProjectStore::remove(Project::loose(m_dir.filePath(QStringLiteral("none"))));
        // Observing starts after the removal above, so m_posts counts the test's own changes
        // alone.
        m_token = Notifications::center().observe(ProjectStore::changed, &m_context,
            [this](const Notification &) { ++m_posts; });
    }

    void TearDown() override
    {
        // The observer captures this and would otherwise be called on a destroyed fixture by the
        // next test's posts.
        Notifications::center().removeObserver(m_token);
    }

    // A project saved in its own folder, as the store lists it.
    Project saved(const QString &name, const QDateTime &firstDay, qint64 days = 1)
    {
        Project project;
        project.name = name;
        project.firstDay = firstDay;
        project.days = days;
        project.folder = m_dir.filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a project.
        EXPECT_TRUE(QDir().mkpath(project.folder));
        project.save();
        return project;
    }

    static QStringList names(const QList<Project> &projects)
    {
        QStringList result;
        for (const Project &project : projects)
            result << project.name;
        return result;
    }

    QTemporaryDir m_dir;
    QObject m_context;
    Notifications::Token m_token = 0;
    int m_posts = 0;
};

TEST_F(ProjectStoreTest, addListsOnceMakesCurrentAndPostsEachTime)
{
    const Project gala = saved(QStringLiteral("Gala"), daysFromToday(30));
    ProjectStore::add(gala);
    ProjectStore::setCurrent(std::nullopt);
    // The second add finds the folder already listed. It must not list it twice, but it still
    // makes the project current again and posts.
    ProjectStore::add(gala);

    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), QStringList{gala.folder});
    ASSERT_TRUE(ProjectStore::current());
    EXPECT_EQ(ProjectStore::current()->folder, gala.folder);
    // One post for each add; clearing the current project in between posts nothing.
    EXPECT_EQ(m_posts, 2);
}

TEST_F(ProjectStoreTest, addListsTheHomeOfALinkedLocation)
{
    Project linked = saved(QStringLiteral("Home"), daysFromToday(0));
    linked.home = linked.folder;
    // This folder is never made: the register takes the path from home, not from where the project
    // was opened.
    linked.folder = m_dir.filePath(QStringLiteral("elsewhere"));
    ProjectStore::add(linked);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), QStringList{*linked.home});
    EXPECT_EQ(Defaults::standard().stringValue(ProjectStore::currentKey), *linked.home);
}

TEST_F(ProjectStoreTest, allGivesLatestFirstDayFirstAndKeepsListedOrderForTies)
{
    const QDateTime day = daysFromToday(-100);
    // B, A and C share a day and are added out of alphabetical order, so a sort by name, or one
    // that doesn't keep ties in place, would show in the result.
    for (const char *name : {"B", "A", "Later", "C"})
        ProjectStore::add(saved(QString::fromLatin1(name), QString::fromLatin1(name) == u"Later" ? day.addDays(3) : day));
    EXPECT_EQ(names(ProjectStore::all()), (QStringList{"Later", "B", "A", "C"}));
}

TEST_F(ProjectStoreTest, cachedListIgnoresEditsUntilTheRegisterChanges)
{
    Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    ProjectStore::add(gala);
    EXPECT_EQ(names(ProjectStore::all()), QStringList{"Gala"});

    gala.name = QStringLiteral("Renamed");
    // Saving the project by itself writes the file but leaves the cached list alone. update()
    // below saves too, and also drops the cache.
    gala.save();
    EXPECT_EQ(names(ProjectStore::all()), QStringList{"Gala"});

    ProjectStore::update(gala);
    EXPECT_EQ(names(ProjectStore::all()), QStringList{"Renamed"});
}

TEST_F(ProjectStoreTest, listBuiltWhileTheRegisterChangesIsNotKept)
{
    // The first project's file is a pipe: building the list stops in reading it until
    // this thread writes the project, so the add below lands in the middle of the build.
    const Project slow = saved(QStringLiteral("Slow"), daysFromToday(0));
    const QString pipe = slow.folder + u'/' + Project::fileName;
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Adding has to work without reading the project's file: opening the pipe to read would wait
    // here for a writer that doesn't exist yet.
    ProjectStore::add(slow);

    std::thread watch([] { ProjectStore::all(); });
    QFile writer(pipe);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly)); // returns once the build has opened it
    // The build on the other thread has already taken its paths from the register, and this add
    // comes too late for it.
    ProjectStore::add(saved(QStringLiteral("Added"), daysFromToday(0)));
    writer.write(slow.toJson());
    // Closing gives the reader its end of file and lets the build finish with a list that lacks
    // "Added". If that list were kept, the check at the end would get "Slow" alone.
    writer.close();
    watch.join();
    slow.save(); // a plain file again, so the next build does not wait on the pipe

    EXPECT_EQ(names(ProjectStore::all()), (QStringList{"Slow", "Added"}));
}

// Another thread lists the projects over and over (the project watch does) while this one
// adds and removes: a list it built from the register as it was before a change is never
// kept, so a removed project is gone from the next list and an added one is in it.
TEST_F(ProjectStoreTest, aListBuiltAsTheRegisterChangesNeverOutlivesTheChange)
{
    // Both projects are saved before the readers start, so during the rounds only the register
    // changes and not the files.
    const Project kept = saved(QStringLiteral("Kept"), daysFromToday(0));
    const Project coming = saved(QStringLiteral("Coming"), daysFromToday(0));
    ProjectStore::add(kept);
    std::atomic<bool> done = false;
    std::vector<std::thread> watches;
    for (int reader = 0; reader < 4; ++reader)
        watches.emplace_back([&done] {
            while (!done)
                ProjectStore::all();
        });
    // Counts wrong answers in both directions: a project missing right after its add, or still
    // there right after its removal. Each comparison adds 0 or 1.
    int stale = 0;
    for (int round = 0; round < 2000; ++round) {
        ProjectStore::add(coming);
        stale += !names(ProjectStore::all()).contains(QStringLiteral("Coming"));
        ProjectStore::remove(coming);
        stale += names(ProjectStore::all()).contains(QStringLiteral("Coming"));
    }
    // The readers loop until this is set, so it has to come before the joins.
    done = true;
    for (std::thread &watch : watches)
        watch.join();
    EXPECT_EQ(stale, 0) << "lists from before a change answered after it";
}

TEST_F(ProjectStoreTest, unloadableProjectIsLeftOutButStaysListed)
{
    const Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    ProjectStore::add(gala);
    const QString file = gala.folder + u'/' + Project::fileName;
    // The register still holds the folder, but there is no project file to load from it.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    ProjectStore::add(saved(QStringLiteral("Other"), daysFromToday(0)));

    EXPECT_EQ(names(ProjectStore::all()), QStringList{"Other"});
    EXPECT_TRUE(Defaults::standard().stringListValue(ProjectStore::projectsKey)->contains(gala.folder));

    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    // Putting the file back changes nothing the store knows of, so the update is needed to drop
    // the cached list. Both projects start on the same day, and Gala comes first because it never
    // lost its place in the register.
    ProjectStore::update(gala);
    EXPECT_EQ(names(ProjectStore::all()), (QStringList{"Gala", "Other"}));
}

TEST_F(ProjectStoreTest, updateSavesWithoutTouchingTheRegister)
{
    Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    ProjectStore::add(gala);
    ProjectStore::setCurrent(std::nullopt);
    gala.culled = true;
    ProjectStore::update(gala);

    EXPECT_EQ(Project::load(gala.folder)->culled, true);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), QStringList{gala.folder});
    // setCurrent(std::nullopt) removed the key, and an update must not make the project current
    // again.
    EXPECT_FALSE(Defaults::standard().contains(ProjectStore::currentKey));
    // One post from the add and one from the update.
    EXPECT_EQ(m_posts, 2);
}

// The edit sheet closes and the navigator shows the change only when update() returns.
TEST_F(ProjectStoreTest, updateThatCannotSaveThrowsAndPostsNothing)
{
    TmpfsMount drive(1 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    gala.folder = drive.filePath(QStringLiteral("Gala"));
    ASSERT_TRUE(QDir().mkpath(gala.folder));
    gala.save();
    ProjectStore::add(gala);
    // A read-only mount refuses writes even to root, which taking away the folder's write
    // permission would not do.
    ASSERT_TRUE(drive.remountReadOnly()) << drive.reason().toStdString();
    // Taken after the add, whose own post must not count.
    const int posts = m_posts;

    gala.delivered = true;
    EXPECT_THROW(ProjectStore::update(gala), Project::Failure);
    EXPECT_EQ(m_posts, posts);
    // Loaded from disk, where the old file must have survived the failed save. The project in
    // memory already says delivered.
    EXPECT_FALSE(Project::load(gala.folder)->delivered);
}

// Stands in for a live part of the application and records the folders it is told to forget, in
// order.
struct FakeForgetting : ProjectForgetting
{
    void forgetProject(const QString &folder) override { forgotten.append(folder); }
    QStringList forgotten;
};

TEST_F(ProjectStoreTest, removeHasEveryLivePartForgetTheProject)
{
    const auto log = std::make_shared<FakeForgetting>();
    const auto feed = std::make_shared<FakeForgetting>();
    auto gone = std::make_shared<FakeForgetting>();
    for (const auto &part : {log, feed, gone})
        ProjectStore::addForgetting(part);
    // The list in the loop held its copies only until the loop ended, so this gives up the test's
    // last reference. The removal below has to cope with a part that has gone.
    gone.reset();

    Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    // The same folder spelled differently. The parts must get the tidy path, or they would not
    // recognise the project they know.
    gala.folder += QStringLiteral("/./");
    ProjectStore::remove(gala);
    EXPECT_EQ(log->forgotten, QStringList{m_dir.filePath(QStringLiteral("Gala"))});
    EXPECT_EQ(feed->forgotten, log->forgotten);
}

// The drive is a bind mount, so its files outlive being pulled out.
TEST_F(ProjectStoreTest, projectOnAnUnmountedDriveLeavesTheListAndComesBack)
{
    const QString driveFiles = m_dir.filePath(QStringLiteral("drive-files"));
    ASSERT_TRUE(QDir().mkpath(driveFiles));
    std::optional<BackupTestMount> drive = BackupTestMount::bind(driveFiles, m_dir.filePath(QStringLiteral("Drive")));
    if (!drive)
        GTEST_SKIP() << "cannot bind-mount here (needs root)";
    Project away = saved(QStringLiteral("Away"), daysFromToday(0));
    // saved() put the project beside the drive; from here it lives on the drive, under the path
    // that vanishes with the mount.
    away.folder = drive->path() + QStringLiteral("/Away");
    ASSERT_TRUE(QDir().mkpath(away.folder));
    away.save();
    ProjectStore::add(away);
    // Starting a day earlier puts Home after Away, whatever the order of the adds.
    ProjectStore::add(saved(QStringLiteral("Home"), daysFromToday(-1)));
    ASSERT_EQ(names(ProjectStore::all()), (QStringList{"Away", "Home"}));

    // The mount point stays behind as an empty folder, so the path exists but holds no project
    // file.
    ASSERT_TRUE(drive->unmount());
    ProjectStore::remove(Project::loose(QStringLiteral("/none"))); // a register change drops the cached list
    EXPECT_EQ(names(ProjectStore::all()), QStringList{"Home"});
    EXPECT_TRUE(Defaults::standard().stringListValue(ProjectStore::projectsKey)->contains(away.folder));

    ASSERT_TRUE(drive->mountAgain());
    // The list built while the drive was away is cached too, and remounting alone would not bring
    // the project back.
    ProjectStore::remove(Project::loose(QStringLiteral("/none")));
    EXPECT_EQ(names(ProjectStore::all()), (QStringList{"Away", "Home"}));
}

TEST_F(ProjectStoreTest, removingTheCurrentProjectEndsItBeingCurrent)
{
    const Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    const Project fair = saved(QStringLiteral("Fair"), daysFromToday(0));
    ProjectStore::add(gala);
    ProjectStore::add(fair);

    // Fair was added last and is current, so removing Gala must leave the current project as it
    // is.
    ProjectStore::remove(gala);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), QStringList{fair.folder});
    EXPECT_EQ(Defaults::standard().stringValue(ProjectStore::currentKey), fair.folder);

    ProjectStore::remove(fair);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), QStringList());
    EXPECT_FALSE(Defaults::standard().contains(ProjectStore::currentKey));
    // Two adds and two removals, with one post each. Ending the current project along with the
    // last removal posts no extra.
    EXPECT_EQ(m_posts, 4);
}

TEST_F(ProjectStoreTest, registerChangesForgetProjectLookups)
{
    const QString folder = m_dir.filePath(QStringLiteral("Late"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // This lookup finds nothing, and that answer is remembered: the same question below still gets
    // it although the file exists by then.
    EXPECT_FALSE(Project::containing(folder));

    Project late;
    late.name = QStringLiteral("Late");
    late.folder = folder;
    // Written by hand and not with save(), so that nothing but the file changes before the second
    // lookup.
    QFile file(folder + u'/' + Project::fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(late.toJson());
    file.close();
    EXPECT_FALSE(Project::containing(folder));

    ProjectStore::add(late);
    EXPECT_TRUE(Project::containing(folder));
}

TEST_F(ProjectStoreTest, renamedSelectsIsWrittenOnlyOnceANameIsKept)
{
    Project plain = saved(QStringLiteral("Plain"), daysFromToday(0));
    ProjectStore::add(plain);
    // Building the list is what gathers the names of renamed Selects folders, so it is called for
    // that effect and its result is ignored.
    ProjectStore::all();
    EXPECT_FALSE(Defaults::standard().contains(ProjectStore::renamedSelectsKey));

    Project renamed = saved(QStringLiteral("Renamed"), daysFromToday(0));
    renamed.folderPlan = FolderPlan();
    // The outer spaces are trimmed and the slash and colon become hyphens, which gives
    // "Picks-Best-Of", the name a folder on disk can have.
    renamed.folderPlan->selectsName = QStringLiteral(" Picks/Best:Of ");
    renamed.save();
    ProjectStore::add(renamed);
    ProjectStore::all();
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::renamedSelectsKey), QStringList{"Picks-Best-Of"});
    EXPECT_TRUE(SelectsFolders::isSelectsFolderName(QStringLiteral("Picks-Best-Of")));
}

// Raw values for the two settings, put there without the store, as a damaged or hand-edited
// settings file could hold them.
struct StoredRow
{
    const char *name;
    QVariant projects;
    QVariant current;
    // The listed paths that must still be there after the next add, ahead of the added one.
    QStringList keptBeforeAdded;
};

class ProjectStoreStored : public ProjectStoreTest, public testing::WithParamInterface<StoredRow>
{
};

TEST_P(ProjectStoreStored, badSettingsReadAsNothing)
{
    Defaults::standard().setValue(ProjectStore::projectsKey, GetParam().projects);
    Defaults::standard().setValue(ProjectStore::currentKey, GetParam().current);
    // A folder inside a plain file can never be made, not even by root; the failed update
    // still drops the cached list.
    EXPECT_THROW(ProjectStore::update(Project::loose(QStringLiteral("/dev/null/x"))), Project::Failure);

    EXPECT_EQ(ProjectStore::all(), QList<Project>());
    EXPECT_FALSE(ProjectStore::current());
    // Reading must not tidy up: the unusable current value stays as it was found.
    EXPECT_EQ(Defaults::standard().value(ProjectStore::currentKey), GetParam().current);

    const Project gala = saved(QStringLiteral("Gala"), daysFromToday(0));
    ProjectStore::add(gala);
    EXPECT_EQ(Defaults::standard().stringListValue(ProjectStore::projectsKey), GetParam().keptBeforeAdded + QStringList{gala.folder})
        << "the paths that read are kept";
}

// A path is kept because it is text, not because a project loads from it, so "/nowhere" and
// "/dev/null" stay while the number beside "/nowhere" goes. A single text in place of a list
// counts as no list at all.
INSTANTIATE_TEST_SUITE_P(Table, ProjectStoreStored,
    testing::Values(StoredRow{"text", QStringLiteral("/a"), qint64(3), {}},
        StoredRow{"listWithNumber", QVariantList{QStringLiteral("/nowhere"), qint64(1)}, true, {"/nowhere"}},
        StoredRow{"dictionary", QVariantMap{{QStringLiteral("a"), QStringLiteral("/b")}}, QVariantList{}, {}},
        StoredRow{"pathsWithoutProjects", QStringList{"/nowhere", "/dev/null"}, QStringLiteral("/nowhere"),
            {"/nowhere", "/dev/null"}},
        StoredRow{"absent", QVariant(), QVariant(), {}}),
    [](const testing::TestParamInfo<StoredRow> &info) { return std::string(info.param.name); });

struct OnNowRow
{
    const char *name;
    // Above zero the job is still to come; below zero it has begun.
    qint64 firstDayFromToday;
    qint64 days;
    bool delivered;
    bool on;
};

class ProjectStoreOnNow : public ProjectStoreTest, public testing::WithParamInterface<OnNowRow>
{
};

TEST_P(ProjectStoreOnNow, runsFromTheDayBeforeToTheDayAfter)
{
    Project project = saved(QStringLiteral("Job"), daysFromToday(GetParam().firstDayFromToday), GetParam().days);
    project.delivered = GetParam().delivered;
    project.save();
    ProjectStore::add(project);
    // Adding made the project current; clearing that leaves the dates and the delivered mark to
    // decide.
    ProjectStore::setCurrent(std::nullopt);
    // With a first day of -3 and 3 days the job ended yesterday, so today is the day after and
    // still counts; with -4 it ended two days ago and doesn't. Zero days run as one: begun
    // yesterday, such a job is on today, and begun two days ago it is not.
    EXPECT_EQ(ProjectStore::onNow().has_value(), GetParam().on);
}

// A three-day job starting on the 10th is on from the 9th through the 13th.
INSTANTIATE_TEST_SUITE_P(Table, ProjectStoreOnNow,
    testing::Values(OnNowRow{"twoDaysBefore", 2, 3, false, false}, OnNowRow{"dayBefore", 1, 3, false, true},
        OnNowRow{"firstDay", 0, 3, false, true}, OnNowRow{"lastDay", -2, 3, false, true},
        OnNowRow{"dayAfter", -3, 3, false, true}, OnNowRow{"twoDaysAfter", -4, 3, false, false},
        OnNowRow{"zeroDaysCountAsOne", -1, 0, false, true}, OnNowRow{"zeroDaysDayAfterNext", -2, 0, false, false},
        OnNowRow{"delivered", 0, 3, true, false}),
    [](const testing::TestParamInfo<OnNowRow> &info) { return std::string(info.param.name); });

TEST_F(ProjectStoreTest, onNowPrefersTheCurrentProjectOverANewerOne)
{
    // Two days from yesterday, so the older project is running today as well and both qualify.
    const Project older = saved(QStringLiteral("Older"), daysFromToday(-1), 2);
    const Project newer = saved(QStringLiteral("Newer"), daysFromToday(0));
    ProjectStore::add(older);
    ProjectStore::add(newer);
    // Newer was added last and is current. Making Older current below is the only change between
    // the two answers.
    EXPECT_EQ(ProjectStore::onNow()->name, QStringLiteral("Newer"));

    ProjectStore::setCurrent(older);
    EXPECT_EQ(ProjectStore::onNow()->name, QStringLiteral("Older"));
}

} // namespace
