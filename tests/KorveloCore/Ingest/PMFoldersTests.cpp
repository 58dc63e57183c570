/*
 * Checks how PMFolders turns a folder template into the path below the destination root. copyInto
 * decides whether that path has a dated level, a named level, both or neither; the named level
 * comes from expanding folderName with the job, the dates, the IPTC values and a per-source
 * sequence number, then cleaning each level. The dated level follows the ingest day in today,
 * while dates inside the template can follow the capture instead. The sequence tests cover how
 * numbers are padded, read back from text and advanced.
 */
#include "KorveloCore/Ingest/Settings/PMFolders.h"

#include "tests/KorveloCore/Ingest/FakeNameExpansion.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using CopyInto = PMFolders::CopyInto;

// The ingest and capture days lie four days apart, so an expected path shows which of the two was
// used. Both are in UTC because they are built before any test pins a zone.
const QDateTime ingestDay(QDate(2026, 9, 2), QTime(10, 0), Qt::UTC);
const QDateTime captured(QDate(2026, 8, 29), QTime(18, 0), Qt::UTC);

PMFolders folders(CopyInto copyInto, const QString &folderName)
{
    PMFolders made;
    made.copyInto = copyInto;
    made.folderName = folderName;
    // Replaces the construction time that today holds by default, which would make the expected
    // dates change with the day of the run.
    made.today = ingestDay;
    return made;
}

} // namespace

TEST(PMFolders, DefaultsAndRawValues)
{
    // Read before construction so that the default today can be held between two clock readings.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const PMFolders made;
    EXPECT_EQ(made.structure, PMFolders::SourceStructure::ignore);
    EXPECT_EQ(made.copyInto, CopyInto::direct);
    EXPECT_TRUE(made.folderName.isEmpty());
    EXPECT_EQ(made.sequenceStart, 1);
    EXPECT_EQ(made.sequenceDigits, 2);
    EXPECT_TRUE(made.mergeDisks);
    EXPECT_FALSE(made.diskFolderOnlyForSeveral);
    EXPECT_FALSE(made.photoDates);
    EXPECT_GE(made.today, before);
    EXPECT_LE(made.today, QDateTime::currentDateTimeUtc());

    for (const CopyInto copyInto : PMFolders::allCopyInto())
        EXPECT_EQ(PMFolders::copyIntoFromString(PMFolders::toString(copyInto)), copyInto);
    for (const auto structure : PMFolders::allStructures())
        EXPECT_EQ(PMFolders::structureFromString(PMFolders::toString(structure)), structure);
    EXPECT_EQ(PMFolders::toString(CopyInto::datedNamed), "into dated folder then folder with name");
    EXPECT_EQ(PMFolders::toString(PMFolders::SourceStructure::ignore), "ignore - copy all photos into same destination");
    // Matching is case-sensitive: the capital "I" alone makes the text unknown.
    EXPECT_EQ(PMFolders::copyIntoFromString(QStringLiteral("Into folder with name")), std::nullopt);
    EXPECT_TRUE(PMFolders::needsName(CopyInto::named));
    EXPECT_FALSE(PMFolders::needsName(CopyInto::dated));
}

TEST(PMFolders, JobFolders)
{
    // Has to exist before top() is called, as the expansion consults whatever is installed at that
    // moment.
    FakeNameExpansion fake;
    ScopedTimeZone zone("Europe/Berlin");
    const QMap<QString, QString> iptc = {{QStringLiteral("Headline"), QStringLiteral("Vows/Rings")}};

    // Source 0 gives 007 and source 2 gives 7 + 2 = 009, padded to three digits. The merged copy
    // counts all disks as one source and stays at 007 even for index 2.
    PMFolders sequenced = folders(CopyInto::named, QStringLiteral("{iseq} {job}"));
    sequenced.sequenceStart = 7;
    sequenced.sequenceDigits = 3;
    sequenced.mergeDisks = false;
    PMFolders merged = sequenced;
    merged.mergeDisks = true;
    PMFolders byCapture = folders(CopyInto::named, QStringLiteral("{date}/{Headline}"));
    // Moves only the dates inside the template to the capture day. The dated level of datedNamed
    // stays on the ingest day, so that row shows both: 2026-09-02/2026-08-29/Vows-Rings.
    byCapture.photoDates = true;
    PMFolders datedByCapture = byCapture;
    datedByCapture.copyInto = CopyInto::datedNamed;

    // A slash typed in the template starts a new level, but one inside an IPTC value becomes a
    // hyphen, so "Vows/Rings" stays one folder. Levels that end up empty, "." or ".." are dropped,
    // which keeps the path from climbing above the root. Tokens that cannot be resolved or closed
    // stay in the name as typed.
    const struct
    {
        const char *name;
        PMFolders folders;
        int source;
        QMap<QString, QString> iptc;
        QString top;
    } rows[] = {
        {"first source", sequenced, 0, {}, QStringLiteral("007 Gala")},
        {"third source", sequenced, 2, {}, QStringLiteral("009 Gala")},
        {"merged disks", merged, 2, {}, QStringLiteral("007 Gala")},
        {"capture day and headline", byCapture, 0, iptc, QStringLiteral("2026-08-29/Vows-Rings")},
        {"missing headline", byCapture, 0, {}, QStringLiteral("2026-08-29")},
        {"dated level is the ingest day", datedByCapture, 0, iptc, QStringLiteral("2026-09-02/2026-08-29/Vows-Rings")},
        {"unknown token", folders(CopyInto::named, QStringLiteral("{unknownThing} x")), 0, {}, QStringLiteral("{unknownThing} x")},
        {"unclosed brace", folders(CopyInto::named, QStringLiteral("Part {job")), 0, {}, QStringLiteral("Part {job")},
        {"dot levels and colon", folders(CopyInto::named, QStringLiteral("a/../b/./c: d")), 0, {}, QStringLiteral("a/b/c- d")},
        {"job makes levels", folders(CopyInto::named, QStringLiteral("{JOB}")), 0, {}, QStringLiteral("Gala")},
        {"codes and aliases", folders(CopyInto::named, QStringLiteral("#gb# {year4} {hl|x} {iptcdate}")), 0, iptc,
         QStringLiteral("Gala Ball 2026 {hl|x} 20260902")},
        {"nested brace", folders(CopyInto::named, QStringLiteral("{a{b}c")), 0, {}, QStringLiteral("{a{b}c")},
        {"dated", folders(CopyInto::dated, QStringLiteral("{job}")), 0, {}, QStringLiteral("2026-09-02")},
        {"dated, empty name", folders(CopyInto::datedNamed, QStringLiteral(" / ")), 0, {}, QStringLiteral("2026-09-02")},
        {"direct", folders(CopyInto::direct, QStringLiteral("{job}")), 0, {}, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.folders.top(QStringLiteral("Gala"), captured, row.source, row.iptc), row.top);
    }
    // The job is the exception among the values: its slash does make a level, so a job such as
    // "Gala/Day 1" keeps its day folder.
    EXPECT_EQ(folders(CopyInto::named, QStringLiteral("{job}")).top(QStringLiteral("Gala/Day 1"), {}, 0, {}),
              "Gala/Day 1");
    // With no capture time, photoDates falls back to the ingest day instead of leaving the date
    // out.
    EXPECT_EQ(byCapture.top(QStringLiteral("Gala"), std::nullopt, 0, iptc), "2026-09-02/Vows-Rings");
}

TEST(PMFolders, IngestDayFollowsTheZone)
{
    // isoDay changes at local midnight. In Sydney 14:30 UTC is 00:30 on the 4th, and an hour
    // earlier is still the 3rd. Summer time starts there at 16:00 UTC, so the third check, at
    // 17:29 UTC, has the new offset.
    const QDateTime lateUtc(QDate(2026, 10, 3), QTime(14, 30), Qt::UTC);
    ScopedTimeZone sydney("Australia/Sydney"); // summer time begins on 4 October 2026 at 02:00
    EXPECT_EQ(PMFolders::isoDay(lateUtc), "2026-10-04");   // 00:30 AEST
    EXPECT_EQ(PMFolders::isoDay(lateUtc.addSecs(-3600)), "2026-10-03");
    EXPECT_EQ(PMFolders::isoDay(lateUtc.addSecs(3 * 3600 - 60)), "2026-10-04"); // 04:29 AEDT
    // Takes over from the Sydney zone while both are in scope and is destroyed first, so the zones
    // unwind in order.
    ScopedTimeZone la("America/Los_Angeles");
    EXPECT_EQ(PMFolders::isoDay(lateUtc), "2026-10-03");
}

TEST(PMFolders, FolderSequences)
{
    PMFolders made;
    made.mergeDisks = false;
    made.sequenceStart = 5;
    // The width is held between 1 and 9 digits: 0 still prints "5" and 12 pads to nine places. It
    // is a minimum, so 15 keeps both digits at width 1. A negative source index counts as the
    // first source.
    const struct
    {
        int digits;
        int source;
        const char *text;
    } texts[] = {{0, 0, "5"}, {12, 0, "000000005"}, {2, 3, "08"}, {2, -1, "05"}, {1, 10, "15"}};
    for (const auto &row : texts) {
        made.sequenceDigits = row.digits;
        EXPECT_EQ(made.sequenceText(row.source), QLatin1String(row.text)) << row.digits << " " << row.source;
    }

    using Sequence = PMFolders::Sequence;
    // Only ASCII digits at the very end count, and their number becomes the width: "A-12" gives 12
    // with width 2. Anything else, including Arabic-Indic digits or a closing fraction sign, gives
    // the default of 1 with width 2. At most nine digits are read, so the thirteen-digit text
    // yields 0 and never reaches its final 1.
    const struct
    {
        QString text;
        Sequence sequence;
    } parsed[] = {
        {QStringLiteral("01"), {1, 2}},       {QStringLiteral("0007"), {7, 4}},
        {QStringLiteral("A-12"), {12, 2}},    {QString(), {1, 2}},
        {QStringLiteral("abc"), {1, 2}},      {QStringLiteral("0000000000001"), {0, 9}},
        {QStringLiteral("\u0661\u0662"), {1, 2}}, {QStringLiteral("1\u00BD"), {1, 2}},
    };
    for (const auto &row : parsed) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(PMFolders::parseSequence(row.text), row.sequence);
    }
    // The width of the old text is kept as a minimum and grows on overflow, as from "99" to "100",
    // even past nine digits. A negative step leaves the text unchanged.
    EXPECT_EQ(PMFolders::advanceSequence(QStringLiteral("01"), 2), "03");
    EXPECT_EQ(PMFolders::advanceSequence(QStringLiteral("99"), 1), "100");
    EXPECT_EQ(PMFolders::advanceSequence(QStringLiteral("07"), -3), "07");
    EXPECT_EQ(PMFolders::advanceSequence(QStringLiteral("999999999"), 1), "1000000000");

    EXPECT_EQ(PMFolders::removingSequence(QStringLiteral("{iseq} Ceremony")), "Ceremony");
    // Both spellings of the token go, in any case, and the outer white space with them; the hyphen
    // that stood between them stays.
    EXPECT_EQ(PMFolders::removingSequence(QStringLiteral("\t{ISEQ}-{IngestSeq} x ")), "- x");
    EXPECT_TRUE(PMFolders::hasSequence(QStringLiteral("A {IngestSeq}")));
    EXPECT_FALSE(PMFolders::hasSequence(QStringLiteral("{seq}")));

    // The token alone is not enough: the default copyInto is direct, which ignores the folder
    // name, so no number is used until a named mode is chosen.
    PMFolders named;
    named.folderName = QStringLiteral("{iseq}");
    EXPECT_FALSE(named.usesSequence());
    named.copyInto = CopyInto::datedNamed;
    EXPECT_TRUE(named.usesSequence());
    // Tells how many numbers an ingest takes: none for no sources, one for merged disks however
    // many there are, and otherwise one per source.
    EXPECT_EQ(named.sequenceUsed(0), 0);
    EXPECT_EQ(named.sequenceUsed(3), 1);
    named.mergeDisks = false;
    EXPECT_EQ(named.sequenceUsed(3), 3);
}

TEST(PMFolders, UsesTheVariableEngineWhenNothingIsInstalled)
{
    ScopedTimeZone zone("Europe/Berlin");
    // No double is created here, so the real engine has to resolve the tokens. Their case does not
    // matter, {city} finds the "City" key, and the slash in its value is still replaced.
    PMFolders made = folders(CopyInto::named, QStringLiteral("{ISEQ} {Job} {year4} {city}"));
    made.sequenceStart = 4;
    EXPECT_EQ(made.top(QStringLiteral("Gala"), captured, 0, {{QStringLiteral("City"), QStringLiteral("Oslo/Bergen")}}),
              "04 Gala 2026 Oslo-Bergen");
}
