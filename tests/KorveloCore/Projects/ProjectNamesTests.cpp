/*
 * Checks the text a project makes from names and dates: folder names, numbered delivery names, day
 * labels, date ranges and the names of shoot folders, which are also read back. Nothing here
 * creates a folder. The results depend on the time zone and the locale, so both are fixed for each
 * test. The date style comes from a stored setting, which its test removes again when it is done.
 */
#include "KorveloCore/Projects/Project.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Noon keeps the date the same when the time is converted between London time and UTC.
QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime);
}

class ProjectNames : public testing::Test
{
protected:
    // The British locale shortens September to "Sept", which is the form the expected names use.
    void SetUp() override
    {
        m_locale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "en_GB.UTF-8");
    }
    void TearDown() override { qputenv("LC_ALL", m_locale); }

    ScopedTimeZone m_zone{"Europe/London"};
    QByteArray m_locale;
};

// Blank lines are skipped without using up a number, and "Day 2" and "Day 3" are headings under
// which the count starts again at 01. The slash in the last line becomes a hyphen, as it would
// otherwise split the name into two folders.
const QStringList galaLines{"Speeches", "", "Day 2", "First dance", "  ", "Day 3", "Send-off/Exit"};
const QStringList galaNames{"01_SummerGala_Speeches", "Day 2 - 15th/01_SummerGala_First dance",
    "Day 3 - 16th/01_SummerGala_Send-off-Exit"};

TEST_F(ProjectNames, deliveryNamesDropTheFolderDate)
{
    const QDateTime june = localNoon(2025, 6, 14);
    const QString folder = Project::folderName(QStringLiteral("Summer Gala"), june, true, false);
    EXPECT_EQ(folder, "SummerGala_14-Jun-2025");
    // The folder name ends in the date of the first day, which is cut off, so SummerGala alone
    // goes into each name.
    EXPECT_EQ(Project::deliveryNames(galaLines, folder, june), galaNames);
}

TEST_F(ProjectNames, aSeptemberFolderDateIsDroppedToo)
{
    const QDateTime september = localNoon(2025, 9, 1);
    const QString folder = Project::folderName(QStringLiteral("SummerGala"), september, true, false);
    // The month has four letters here, so cutting the date off can't rely on three-letter months.
    EXPECT_EQ(folder, "SummerGala_01-Sept-2025");
    EXPECT_EQ(Project::deliveryNames(galaLines, folder, september),
        (QStringList{"01_SummerGala_Speeches", "Day 2 - 2nd/01_SummerGala_First dance", "Day 3 - 3rd/01_SummerGala_Send-off-Exit"}));
}

TEST_F(ProjectNames, deliveryHeadingsAndIsoDates)
{
    const QDateTime june = localNoon(2025, 6, 14);
    // "day 02" is read as a number and written as Day 2. "Day x" has no number and the long one is
    // too large to be read as one, so both become ordinary collections, 02 and 03. A date in ISO
    // form is not cut from the folder name.
    EXPECT_EQ(Project::deliveryNames({"day 02", "Toasts", "Day x", "Day 99999999999999999999"}, "Gala_2025-06-14", june),
        (QStringList{"Day 2 - 15th/01_Gala_2025-06-14_Toasts", "Day 2 - 15th/02_Gala_2025-06-14_Day x",
            "Day 2 - 15th/03_Gala_2025-06-14_Day 99999999999999999999"}));
    // With no folder name there is no middle part, and no doubled underscore either.
    EXPECT_EQ(Project::deliveryNames({"A"}, "", june), QStringList{"01_A"});
}

TEST_F(ProjectNames, folderNames)
{
    const QDateTime june = localNoon(2025, 6, 14);
    // Adding a date joins the words and drops signs such as &. Without a date, spaces and & stay,
    // slashes and colons become hyphens and control characters go. The names "." and ".." come out
    // empty, because as paths they mean the folder itself and its parent.
    const struct
    {
        const char *name;
        bool addDate;
        bool iso;
        const char *expected;
    } rows[] = {
        {"Summer Gala & Awards", true, false, "SummerGalaAwards_14-Jun-2025"},
        {"Summer Gala & Awards", true, true, "SummerGalaAwards_2025-06-14"},
        {" & ! ", true, false, "14-Jun-2025"},
        {"Summer / Gala: Awards ", false, false, "Summer - Gala- Awards"},
        {".", false, false, ""},
        {"..", false, false, ""},
        {".hidden", false, false, "hidden"},
        {". . Gala", false, false, ". Gala"},
        {"Tab\tGala\n\x01", false, false, "TabGala"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Project::folderName(QString::fromUtf8(row.name), june, row.addDate, row.iso), row.expected) << row.name;
}

TEST_F(ProjectNames, looksDated)
{
    // A year, a day and month in figures, or a day with a month's name is enough, whatever the
    // case of the letters.
    for (const char *dated : {"Gala 2024", "14.6", "3/12/24", "Party 14 june"})
        EXPECT_TRUE(Project::looksDated(dated)) << dated;
    EXPECT_FALSE(Project::looksDated("Summer Gala"));
}

TEST_F(ProjectNames, dayLabelSuffixes)
{
    // Starting on 1 January makes the day number equal to the date, so each row tests one ending.
    // 11, 12 and 13 take "th" although their last digits would suggest st, nd and rd.
    const QDateTime first = localNoon(2025, 1, 1);
    const std::pair<int, const char *> rows[] = {{1, "Day 1 - 1st"}, {2, "Day 2 - 2nd"}, {3, "Day 3 - 3rd"},
        {11, "Day 11 - 11th"}, {12, "Day 12 - 12th"}, {13, "Day 13 - 13th"}, {21, "Day 21 - 21st"},
        {22, "Day 22 - 22nd"}, {23, "Day 23 - 23rd"}, {31, "Day 31 - 31st"}};
    for (const auto &[day, label] : rows)
        EXPECT_EQ(Project::dayLabel(day, first), label);
}

TEST_F(ProjectNames, datesLines)
{
    Project project;
    // The month and year are written twice only where the two ends differ. Zero days reads like a
    // single day, without a count.
    const struct
    {
        QDateTime first;
        qint64 days;
        const char *expected;
    } rows[] = {
        {localNoon(2025, 6, 14), 3, "14\u201316 Jun 2025 (3 days)"},
        {localNoon(2025, 6, 30), 3, "30 Jun \u2013 2 Jul 2025 (3 days)"},
        {localNoon(2024, 12, 30), 3, "30 Dec 2024 \u2013 1 Jan 2025 (3 days)"},
        {localNoon(2025, 6, 14), 1, "14 Jun 2025"},
        {localNoon(2025, 6, 14), 0, "14 Jun 2025"},
        // Across the clock change, still three calendar days.
        {QDateTime(QDate(2025, 3, 29), QTime(0, 30), Qt::LocalTime), 3, "29\u201331 Mar 2025 (3 days)"},
    };
    for (const auto &row : rows) {
        project.firstDay = row.first;
        project.days = row.days;
        EXPECT_EQ(project.datesText(), QString::fromUtf8(row.expected));
    }
    project.days = 0;
    // Counting days - 1 from the first day would land on the day before it, so zero has to be
    // treated as one.
    EXPECT_EQ(project.lastDay(), project.firstDay);
}

TEST_F(ProjectNames, dateStyleSetting)
{
    // Only the exact lower-case value turns ISO dates on; any other value, or none, gives the
    // default style.
    for (const auto &[value, iso] : {std::pair{"iso", true}, {"ISO", false}, {"dmy", false}}) {
        Defaults::standard().setValue(Project::dateStyleKey, QString::fromLatin1(value));
        EXPECT_EQ(Project::isoFolderDates(), iso) << value;
    }
    Defaults::standard().remove(Project::dateStyleKey);
    EXPECT_FALSE(Project::isoFolderDates());
}

TEST_F(ProjectNames, shootFolderNamesReadBack)
{
    // A folder name holds only the date, clients and kind, so second and days are taken from this
    // shoot when the name is read back.
    const Project::Shoot like{QUuid::createUuid(), {}, {}, {}, QStringLiteral("Sam"), 2};
    const QUuid id = QUuid::createUuid();
    // A name that ends in no kind is read as a Wedding. What was replaced in writing doesn't come
    // back: "Ann/Bo: Two" is read as "Ann-Bo- Two", and empty clients as "Clients".
    const struct
    {
        const char *clients;
        const char *kind;
        const char *folder;
        const char *readClients;
    } rows[] = {
        {" Ann & Bo ", "Wedding", "2025-06-14 Ann & Bo", "Ann & Bo"},
        {"Ann/Bo: Two", "Engagement", "2025-06-14 Ann-Bo- Two Engagement", "Ann-Bo- Two"},
        {"", "Other", "2025-06-14 Clients Other", "Clients"},
    };
    for (const auto &row : rows) {
        const Project::Shoot shoot{id, localNoon(2025, 6, 14), row.clients, row.kind, QString(), {}};
        EXPECT_EQ(shoot.folderName(), row.folder);
        const std::optional<Project::Shoot> read = Project::Shoot::fromFolderName(shoot.folderName(), id, like);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->clients, row.readClients);
        EXPECT_EQ(read->kind, row.kind);
        EXPECT_EQ(read->date.toLocalTime().date(), QDate(2025, 6, 14));
        EXPECT_EQ(read->second, "Sam");
        EXPECT_EQ(read->days, 2);
    }
    // Without a date in front, the name is not taken for a shoot's folder.
    EXPECT_FALSE(Project::Shoot::fromFolderName(QStringLiteral("Ann & Bo"), id, like));
}

} // namespace
