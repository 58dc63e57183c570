/*
 * Feeds literal strings to the parsing functions of OffDateRun and compares the results with
 * hand-written values, without starting the program. Shoots made by the parser or by the helper
 * are flattened to text lines, so a failed comparison prints readable rows and the random ids
 * don't disturb it. Good and malformed pieces mostly share one string, which shows that a bad
 * piece is dropped without harming its neighbours.
 */
#include "Korvelo/OffDateTest/OffDateRun.h"

#include "KorveloCore/Ingest/Settings/IngestSettings.h"

#include <gtest/gtest.h>

// The rules the off-date run reads its environment by: malformed pieces are passed over,
// never half-read into a wrong project, choice or shoot.
namespace {

// The parsed day is dereferenced unchecked, so the text must be a day parseDay accepts.
QDateTime day(const char *text)
{
    return *IngestSettings::parseDay(QString::fromLatin1(text));
}

// Each call draws a new random id, so two shoots of the same day and clients are still different
// shoots.
Project::Shoot shoot(const char *date, const char *clients, const char *kind = "Wedding")
{
    return {QUuid::createUuid(), day(date), QString::fromUtf8(clients), QString::fromUtf8(kind), QString(), std::nullopt};
}

// An empty `second` leaves two blanks in a row, and unset days show as "-": "2024-06-01 Harbour
// Wedding  -". The id is left out because it differs on every run.
QStringList described(const QList<Project::Shoot> &shoots)
{
    QStringList lines;
    for (const Project::Shoot &s : shoots)
        lines.append(IngestSettings::day(s.date) + u' ' + s.clients + u' ' + s.kind + u' ' + s.second + u' '
                     + (s.days ? QString::number(*s.days) : QStringLiteral("-")));
    return lines;
}

} // namespace

TEST(OffDateRun, WeddingItemsWithABadDateAreDroppedAndMissingPartsTakeTheirDefaults)
{
    // The parts are date, clients, kind, second and days. In "Meadow=Engagement==2" the empty
    // fourth part keeps the 2 in the days; in "Pier=Other=Tom=two=extra" the days stay unset, as
    // "two" is no number, and the sixth part is ignored.
    const QList<Project::Shoot> shoots =
        OffDateRun::weddingShoots(QStringLiteral("2024-06-01=Harbour;bad=x;2024-06-08=Meadow=Engagement==2;2024-13-45=Y;"
                                                 "2024-06-20=Pier=Other=Tom=two=extra"));
    EXPECT_EQ(described(shoots), (QStringList{"2024-06-01 Harbour Wedding  -", "2024-06-08 Meadow Engagement  2",
                                              "2024-06-20 Pier Other Tom -"}));
    // The described lines carry no ids, so that parsed shoots get different ones is checked here.
    EXPECT_NE(shoots[0].id, shoots[1].id);
}

TEST(OffDateRun, ProjectDaysThatAreNoWholeNumberAboveZeroCountAsOne)
{
    const QList<std::pair<QString, qint64>> cases{{"3", 3}, {"two", 1}, {"", 1}, {"0", 1}, {"-2", 1}, {"1.5", 1}};
    for (const auto &[text, days] : cases)
        EXPECT_EQ(OffDateRun::projectDays(text), days) << text.toStdString();
}

TEST(OffDateRun, OnlyOffDatePairsWithAKnownWordSetAChoice)
{
    QStringList skipped;
    // A piece needs exactly a date and a known word: "2024-05-27=copy=x" is refused whole although
    // it begins like a valid pair. Refused pieces are handed back verbatim, in the order they were
    // given.
    const IngestModel::OffDateChoices choices = OffDateRun::offDateChoices(
        QStringLiteral("2024-05-30=open,2024-05-31=maybe,2024-05-29=leave,2024-05-28,2024-05-27=copy=x,2024-05-26=copy"),
        &skipped);
    EXPECT_EQ(choices, (IngestModel::OffDateChoices{{"2024-05-30", IngestModel::OffDateChoice::copyOpen},
                                                    {"2024-05-29", IngestModel::OffDateChoice::leave},
                                                    {"2024-05-26", IngestModel::OffDateChoice::copy}}));
    EXPECT_EQ(skipped, (QStringList{"2024-05-31=maybe", "2024-05-28", "2024-05-27=copy=x"}));
}

TEST(OffDateRun, ShootEditsRenameTheFirstWeddingOfTheDayAndAddWeddingsInDateOrder)
{
    // These shoots are out of date order, yet each expected list is sorted, even where no edit
    // applies. On 2024-06-01 an engagement stands before two weddings, so the rename has to pass
    // over Portraits, take Harbour and leave Second alone; shoots of one day keep their relative
    // order.
    const QList<Project::Shoot> before{shoot("2024-06-08", "Meadow"), shoot("2024-06-01", "Portraits", "Engagement"),
                                       shoot("2024-06-01", "Harbour"), shoot("2024-06-01", "Second"),
                                       shoot("2024-06-05", "Garden", "Engagement")};
    struct Case
    {
        const char *edits;
        QStringList after;
    };
    const QList<Case> cases{
        {"rename:2024-06-01=North;add:2024-06-15=South",
         {"2024-06-01 Portraits Engagement  -", "2024-06-01 North Wedding  -", "2024-06-01 Second Wedding  -",
          "2024-06-05 Garden Engagement  -", "2024-06-08 Meadow Wedding  -", "2024-06-15 South Wedding  -"}},
        // Days that don't read, edits short of their clients and unknown verbs change nothing.
        {"rename:soon=North;add:2024-06-15;rename:2024-06-01;move:2024-06-01=X;add;;rename2024-06-01=Y",
         {"2024-06-01 Portraits Engagement  -", "2024-06-01 Harbour Wedding  -", "2024-06-01 Second Wedding  -",
          "2024-06-05 Garden Engagement  -", "2024-06-08 Meadow Wedding  -"}},
        // Only weddings are renamed.
        {"rename:2024-06-05=North", {"2024-06-01 Portraits Engagement  -", "2024-06-01 Harbour Wedding  -",
                                     "2024-06-01 Second Wedding  -", "2024-06-05 Garden Engagement  -", "2024-06-08 Meadow Wedding  -"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(described(OffDateRun::editedShoots(before, QString::fromUtf8(c.edits))), c.after) << c.edits;
}

TEST(OffDateRun, RelativePathsLeaveTheProjectFolderEmpty)
{
    EXPECT_EQ(OffDateRun::relativeTo("/r/OffDateTest", "/r/OffDateTest/RAWS/Day 1"), "RAWS/Day 1");
    // QDir::relativeFilePath would give "." for the folder itself; here the answer has to be
    // empty.
    EXPECT_EQ(OffDateRun::relativeTo("/r/OffDateTest", "/r/OffDateTest"), "");
}
