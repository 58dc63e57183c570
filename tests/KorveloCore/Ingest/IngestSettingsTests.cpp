/*
 * Checks how IngestSettings names the destination folder for a shot and which card files it lets
 * through. jobFolderName takes a capture time and a source index: imported folder options, when
 * set, decide alone; otherwise the layout gives the base name, and a first project day adds a "Day
 * N" level or sends the shot to an off-date folder. Project days and off-date keys change at 06:00
 * local wall-clock time rather than at midnight, so the date tests pin a time zone before they
 * build or compare any time. The remaining tests cover the lock and type filters and the display
 * texts that are read back into enum values.
 */
#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Layout = IngestSettings::Layout;
using Filter = IngestSettings::Filter;
using LockFilter = IngestSettings::LockFilter;

// Wall-clock time in the zone the test has pinned.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Qt::LocalTime ties the value to whatever zone is current, so a ScopedTimeZone has to exist
    // before the first call; otherwise the expected folders would depend on the machine running
    // the test.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

IngestSettings settings(const QString &folder, Layout layout = Layout::job)
{
    // The last argument is the job name that {job} expands to in imported folder options. It stays
    // "Gala" whatever folder is passed, which lets a test tell the two names apart. The second
    // argument is the backup root, absent here, so backupFolder() has no value until a test
    // assigns backup.
    IngestSettings made(QStringLiteral("/media/main/Jobs"), std::nullopt, folder, RenameTemplate(), QStringLiteral("Gala"));
    made.layout = layout;
    return made;
}

SourceFile sourceOnCard(const char *name, bool locked = false)
{
    // Only the name and the lock flag are filled in, because the rows in WantedFiles differ in
    // nothing but extension and lock.
    SourceFile made;
    made.url = QStringLiteral("/media/card/DCIM/") + QLatin1String(name);
    made.locked = locked;
    return made;
}

} // namespace

TEST(IngestSettings, Defaults)
{
    // The filters start at their widest values, all and both, leaving type and lock unrestricted.
    // The optional pm, dayOne and span start empty, which leaves the layout alone to name the
    // folder.
    const IngestSettings made = settings(QStringLiteral("Gala"));
    EXPECT_FALSE(made.pm);
    EXPECT_EQ(made.lockFilter, LockFilter::both);
    EXPECT_TRUE(made.nameIPTC.isEmpty());
    EXPECT_EQ(made.minCameraRating, 0);
    EXPECT_FALSE(made.seqn);
    EXPECT_EQ(made.layout, Layout::job);
    EXPECT_FALSE(made.cardFolders);
    EXPECT_TRUE(made.incremental);
    EXPECT_FALSE(made.incrementalWithin);
    EXPECT_FALSE(made.incrementalHistory);
    EXPECT_EQ(made.filter, Filter::all);
    EXPECT_FALSE(made.cardFolderNames);
    EXPECT_FALSE(made.dayOne);
    EXPECT_FALSE(made.span);
    EXPECT_FALSE(made.photoFolder);
    EXPECT_FALSE(made.flattenCards);
    EXPECT_FALSE(made.folderPerFile);
    EXPECT_FALSE(made.videoRoll);
}

TEST(IngestSettings, JobFoldersOfTheLayouts)
{
    ScopedTimeZone zone("America/New_York");
    // 21:00 in New York in August is 01:00 UTC on the 30th, so a folder dated in UTC would read
    // 2026-08-30 and fail the dated rows.
    const QDateTime gala = local(2026, 8, 29, 21);
    // A typed name is cleaned into a single level: in "Gala: Day/Night" the colon, space and slash
    // all turn into hyphens and the run after "Gala" shrinks to one. " / " cleans down to nothing,
    // so the dated job layout falls back to the bare day without a trailing space. The direct
    // layout gives an empty name, meaning the root itself.
    const struct
    {
        const char *name;
        IngestSettings settings;
        QString folder;
    } rows[] = {
        {"dated job, blank name", settings(QStringLiteral(" / "), Layout::datedJob), QStringLiteral("2026-08-29")},
        {"dated job", settings(QStringLiteral("Gala: Day/Night"), Layout::datedJob),
         QStringLiteral("2026-08-29 Gala-Day-Night")},
        {"job", settings(QStringLiteral(" Spring Gala "), Layout::job), QStringLiteral("Spring-Gala")},
        {"dated", settings(QStringLiteral("Gala"), Layout::dated), QStringLiteral("2026-08-29")},
        {"direct", settings(QStringLiteral("Gala"), Layout::direct), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.settings.jobFolderName(gala, 0), row.folder);
    }

    IngestSettings direct = settings(QStringLiteral("Gala"), Layout::direct);
    EXPECT_EQ(direct.primaryFolder(), "/media/main/Jobs");
    EXPECT_EQ(direct.backupFolder(), std::nullopt);
    // The trailing slash on the backup root must not show up as a double slash in the joined path.
    direct.backup = QStringLiteral("/media/backup/Jobs/");
    direct.layout = Layout::job;
    EXPECT_EQ(direct.backupFolder(), "/media/backup/Jobs/Gala");
    EXPECT_EQ(direct.folderIn(QStringLiteral("/x"), gala), "/x/Gala");
    // With no capture time to go by, primaryFolder() uses the current day, so the expected path is
    // computed at run time instead of being written out.
    EXPECT_EQ(settings(QStringLiteral("Gala"), Layout::dated).primaryFolder(),
              "/media/main/Jobs/" + IngestSettings::day(QDateTime::currentDateTimeUtc()));
}

TEST(IngestSettings, ImportedFolderOptionsTakeOver)
{
    IngestSettings made = settings(QStringLiteral("Ignored"), Layout::datedJob);
    // Once pm is set, both the datedJob layout and dayOne are passed over: the result has neither
    // a date nor a "Day 1" level, and {job} gives "Gala" instead of the typed "Ignored".
    made.pm = PMFolders();
    made.pm->copyInto = PMFolders::CopyInto::named;
    made.pm->folderName = QStringLiteral("{ingestseq} {job}");
    // With disks kept apart, the source index is added to the default start of 1, so index 1 gives
    // "02". Merged disks would give "01" for each source.
    made.pm->mergeDisks = false;
    made.dayOne = local(2026, 8, 29);
    EXPECT_EQ(made.jobFolderName(std::nullopt, 1), "02 Gala");
}

TEST(IngestSettings, ProjectDaysAndOffDates)
{
    ScopedTimeZone zone("America/New_York");
    IngestSettings summit = settings(QStringLiteral("Summit"));
    summit.dayOne = local(2026, 12, 3);
    // Two project days starting on 3 December: day 2 runs until 06:00 on the 5th.
    summit.span = IngestSettings::Span{local(2026, 12, 3), 2};
    // 05:59 on the 4th still counts as the night of day 1, and 06:00 opens day 2. Shots at 00:30
    // on the 3rd have no project night before them, so they join day 1 instead of falling off the
    // project. Off-date folders follow the same 06:00 rule, which is why 03:00 on the 7th is filed
    // under the 6th.
    const struct
    {
        QDateTime taken;
        QString folder;
    } rows[] = {
        {local(2026, 12, 3, 23, 10), QStringLiteral("Summit/Day 1")},
        {local(2026, 12, 3, 0, 30), QStringLiteral("Summit/Day 1")},
        {local(2026, 12, 4, 5, 59), QStringLiteral("Summit/Day 1")},
        {local(2026, 12, 4, 6, 0), QStringLiteral("Summit/Day 2")},
        {local(2026, 12, 5, 5, 30), QStringLiteral("Summit/Day 2")},
        {local(2026, 12, 5, 6, 0), QStringLiteral("2026-12-05, not a project day")},
        {local(2026, 12, 2, 23, 0), QStringLiteral("2026-12-02, not a project day")},
        {local(2026, 12, 7, 3, 0), QStringLiteral("2026-12-06, not a project day")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.taken.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(summit.jobFolderName(row.taken, 0), row.folder);
    }
    // A file without a capture time goes to day 1, not to an off-date folder.
    EXPECT_EQ(summit.jobFolderName(std::nullopt, 0), "Summit/Day 1");

    // Without a span the project has no last day, so no shot is off-date: earlier ones are held at
    // day 1 and later ones keep counting. 3 to 31 December are days 1 to 29, which makes 11
    // January day 40. The direct layout adds no job level above the day.
    IngestSettings open = settings(QString(), Layout::direct);
    open.dayOne = local(2026, 12, 3);
    EXPECT_EQ(open.jobFolderName(local(2026, 11, 20, 12), 0), "Day 1");
    EXPECT_EQ(open.jobFolderName(local(2027, 1, 11, 12), 0), "Day 40");
}

TEST(IngestSettings, ProjectDaysAcrossClockChanges)
{
    ScopedTimeZone zone("Europe/Berlin");
    // Summer time ends at 03:00 on 25 October 2026: that day has 25 hours.
    const QDateTime first = local(2026, 10, 24);
    // Times are given in UTC because 02:30 happens twice on 25 October and a local time could not
    // say which one is meant. Counting in blocks of 24 hours would fail the fourth row: 04:59 UTC
    // on the 26th is 54 h 59 min after local midnight on the 24th, and less the six night hours
    // that leaves 48 h 59 min, already day 3. The last row is day 4 of a three-day project, hence
    // no value.
    const struct
    {
        QDateTime taken;
        std::optional<qint64> day;
    } rows[] = {
        {QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC), 1},  // 02:30 summer time, the night of day 1
        {QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC), 1},  // 02:30 again, winter time
        {QDateTime(QDate(2026, 10, 25), QTime(5, 0), Qt::UTC), 2},   // 06:00 winter time
        {QDateTime(QDate(2026, 10, 26), QTime(4, 59), Qt::UTC), 2},  // 05:59 on the 26th
        {QDateTime(QDate(2026, 10, 26), QTime(5, 0), Qt::UTC), 3},   // 06:00 on the 26th
        {QDateTime(QDate(2026, 10, 27), QTime(5, 0), Qt::UTC), std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.taken.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(IngestSettings::projectDay(row.taken, first, 3), row.day);
    }
    // localDay changes at midnight, unlike projectDay: 22:30 UTC is 00:30 on the 25th in Berlin,
    // one day on, although the project day is still 1.
    EXPECT_EQ(IngestSettings::localDay(QDateTime(QDate(2026, 10, 24), QTime(22, 30), Qt::UTC)),
              IngestSettings::localDay(first) + 1);
    // The small hours belong to the night before by the wall clock, as project days do.
    EXPECT_EQ(IngestSettings::offDateKey(QDateTime(QDate(2026, 10, 25), QTime(4, 59), Qt::UTC)), "2026-10-24");
    EXPECT_EQ(IngestSettings::offDateKey(QDateTime(QDate(2026, 10, 25), QTime(5, 0), Qt::UTC)), "2026-10-25");
    // In spring 06:00 summer time comes at 04:00 UTC. Subtracting six real hours from it would
    // land on 23:00 on the 28th, because the skipped hour lies in between, so the cut has to be
    // made on the wall clock.
    EXPECT_EQ(IngestSettings::offDateKey(QDateTime(QDate(2026, 3, 29), QTime(3, 59), Qt::UTC)), "2026-03-28");
    EXPECT_EQ(IngestSettings::offDateKey(QDateTime(QDate(2026, 3, 29), QTime(4, 0), Qt::UTC)), "2026-03-29");
    EXPECT_EQ(IngestSettings::offDateFolder(QDateTime(QDate(2026, 3, 29), QTime(4, 30), Qt::UTC)),
              "2026-03-29, not a project day");
}

TEST(IngestSettings, DaysAway)
{
    ScopedTimeZone zone("Pacific/Auckland");
    // Midnight on 3 December in Auckland is 11:00 UTC on the 2nd, so reading the first day in UTC
    // would shift each distance by one.
    const QDateTime first = local(2026, 12, 3);
    // The distance is measured to the nearest edge of the two-day span: 1 December is 2 before the
    // 3rd, 4 January is 31 after the 4th, and both project days give 0. A key that is not exactly
    // a date, even by one trailing space, gives the largest qint64 and so ranks behind any real
    // date.
    const struct
    {
        const char *key;
        qint64 away;
    } rows[] = {
        {"2026-12-01", 2}, {"2026-12-03", 0}, {"2026-12-04", 0}, {"2026-12-05", 1},
        {"2027-01-04", 31}, {"yesterday", std::numeric_limits<qint64>::max()},
        {"2026-12-04 ", std::numeric_limits<qint64>::max()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(IngestSettings::daysAway(QLatin1String(row.key), first, 2), row.away);
    }
}

TEST(IngestSettings, WantedFiles)
{
    // A file must pass both the lock filter and the type filter. Videos pass raw as well as jpeg,
    // and the XMP sidecar passes raw; jpeg really means "not RAW", so it refuses NEF. In the "lock
    // before type" row the CR3 suits the raw filter and is refused for its lock alone.
    const struct
    {
        const char *name;
        Filter filter;
        LockFilter lock;
        SourceFile file;
        bool wanted;
    } rows[] = {
        {"raw passes CR3", Filter::raw, LockFilter::both, sourceOnCard("A.CR3"), true},
        {"raw passes MP4", Filter::raw, LockFilter::both, sourceOnCard("A.MP4"), true},
        {"raw passes XMP", Filter::raw, LockFilter::both, sourceOnCard("A.xmp"), true},
        {"raw refuses JPG", Filter::raw, LockFilter::both, sourceOnCard("A.JPG"), false},
        {"raw refuses HIF", Filter::raw, LockFilter::both, sourceOnCard("A.HIF"), false},
        {"jpeg passes JPG", Filter::jpeg, LockFilter::both, sourceOnCard("A.JPG"), true},
        {"jpeg passes MP4", Filter::jpeg, LockFilter::both, sourceOnCard("A.mp4"), true},
        {"jpeg refuses NEF", Filter::jpeg, LockFilter::both, sourceOnCard("A.NEF"), false},
        {"locked only refuses unlocked", Filter::all, LockFilter::locked, sourceOnCard("A.JPG"), false},
        {"locked only passes locked", Filter::jpeg, LockFilter::locked, sourceOnCard("A.JPG", true), true},
        {"lock before type", Filter::raw, LockFilter::unlocked, sourceOnCard("A.CR3", true), false},
        {"unlocked passes unlocked", Filter::all, LockFilter::unlocked, sourceOnCard("A.CR3"), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IngestSettings made = settings(QStringLiteral("Gala"));
        made.filter = row.filter;
        made.lockFilter = row.lock;
        EXPECT_EQ(made.wants(row.file), row.wanted);
    }
}

TEST(IngestSettings, DisplayTexts)
{
    // Reading a text back only works while each value has a text of its own, so two values sharing
    // a label would fail here. The literal texts further down are needed too, since a round trip
    // would still pass after a rewording.
    for (const Layout layout : IngestSettings::allLayouts())
        EXPECT_EQ(IngestSettings::layoutFromString(IngestSettings::toString(layout)), layout);
    for (const Filter filter : IngestSettings::allFilters())
        EXPECT_EQ(IngestSettings::filterFromString(IngestSettings::toString(filter)), filter);
    for (const LockFilter lock : IngestSettings::allLockFilters())
        EXPECT_EQ(IngestSettings::lockFilterFromString(IngestSettings::toString(lock)), lock);
    EXPECT_EQ(IngestSettings::toString(Layout::datedJob), "A dated folder with the job name (2026-08-29 Gala)");
    EXPECT_EQ(IngestSettings::title(Filter::jpeg), "Copy non-RAW Photos Only");
    EXPECT_EQ(IngestSettings::toString(LockFilter::unlocked), "Copy Unlocked Photos Only");
    // An unrecognised text gives no value instead of quietly falling back to a default filter.
    EXPECT_EQ(IngestSettings::filterFromString(QStringLiteral("raw only")), std::nullopt);
}
