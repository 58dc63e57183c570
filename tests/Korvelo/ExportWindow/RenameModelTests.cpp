/*
 * Checks how the rename sheet turns a template and a sequence start into names, and what it does
 * to the counter that outlives it. A model reads the stored template, sequence switch and counter
 * when it is built; stems() shows the names to come, and commit() returns the final ones and
 * stores the settings and the counter. The counter lives in the shared Defaults and may move while
 * a model is open, so several tests change it between building and committing. RenameFixture
 * clears these keys around each test.
 */
#include "Korvelo/ExportWindow/RenameModel.h"

#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

QList<Photo> threePhotos()
{
    return {Photo(QStringLiteral("/shoot/IMG_1.CR2")), Photo(QStringLiteral("/shoot/IMG_2.CR2")),
            Photo(QStringLiteral("/shoot/IMG_3.CR2"))};
}

// Serves both as a base class of the parameterised tests and as a local variable in the plain
// ones. Either way the keys are cleared before the first model is built and again at the end.
struct RenameFixture
{
    RenameFixture() { clear(); }
    ~RenameFixture() { clear(); }

    static void clear()
    {
        Defaults &defaults = Defaults::standard();
        for (const char *key : {RenameModel::templateKey, RenameModel::sequenceKey, SequenceNumber::key})
            defaults.remove(QString::fromLatin1(key));
        defaults.remove(Snapshots::key(Snapshots::Kind::Rename));
    }

    // Reads the stored settings at the moment of the call, so anything a test wants the model to
    // open with must be stored first.
    static RenameModel model()
    {
        const QList<Photo> photos = threePhotos();
        return RenameModel(photos, [photos](int i) { return Variables::Context(photos.at(i).url(), PhotoInfo()); });
    }
};

struct RenameCase
{
    const char *name;
    const char *templateText;
    bool sequence;
    std::optional<const char *> typedStart; // none: the start read at opening
    QStringList stems;
    const char *storedAfter; // "seqn" after Rename
};

// googletest builds a new fixture object for each case, so the counter is cleared between rows and
// each one starts at 0001.
class RenameCases : public testing::TestWithParam<RenameCase>, public RenameFixture
{
};

TEST_P(RenameCases, NamesShownAreTheNamesRenamedWithAndTheCounterMovesOnlyPastNumbersUsed)
{
    const RenameCase &c = GetParam();
    RenameModel m = model();
    m.templateText = QString::fromUtf8(c.templateText);
    m.sequence = c.sequence;
    // Left alone, the start follows the stored counter; a typed one replaces it.
    if (c.typedStart)
        m.seqText = QString::fromUtf8(*c.typedStart);
    EXPECT_TRUE(m.valid());
    // Read before commit(), which moves the counter on. The names shown and the names returned
    // must be the same, or files would get names the user didn't see.
    EXPECT_EQ(m.stems(), c.stems);
    EXPECT_EQ(m.commit(), c.stems);
    EXPECT_EQ(SequenceNumber::current().text(), QString::fromUtf8(c.storedAfter));
}

// Three photos from 0001 use 0001 to 0003 and leave 0004. The switch appends a number only if the
// template has no {seqn}. When no number is used, a typed 0500 is stored unchanged. A prefix and
// the digit width are kept: A-099 runs to A-101 and leaves A-102.
INSTANTIATE_TEST_SUITE_P(
    Templates, RenameCases,
    testing::Values(
        RenameCase{"SequenceAppended", "Party", true, std::nullopt,
                   {"Party0001", "Party0002", "Party0003"}, "0004"},
        RenameCase{"SequenceNamed", "Party_{seqn}", false, std::nullopt,
                   {"Party_0001", "Party_0002", "Party_0003"}, "0004"},
        RenameCase{"SequenceNotAppendedTwice", "Party_{seqn}", true, std::nullopt,
                   {"Party_0001", "Party_0002", "Party_0003"}, "0004"},
        RenameCase{"TypedStartWithoutSequenceIsStoredAsTyped", "{filenamebase}", false, "0500",
                   {"IMG_1", "IMG_2", "IMG_3"}, "0500"},
        RenameCase{"TypedStartWithPrefix", "{seqn}", false, "A-099", {"A-099", "A-100", "A-101"}, "A-102"},
        RenameCase{"UnknownVariableStaysAsTyped", "{nosuch}_{seqn}", false, std::nullopt,
                   {"{nosuch}_0001", "{nosuch}_0002", "{nosuch}_0003"}, "0004"}),
    [](const testing::TestParamInfo<RenameCase> &info) { return std::string(info.param.name); });

TEST(RenameModel, OpensWithTheDefaultsOrTheStoredSettings)
{
    RenameFixture clean;
    const RenameModel fresh = RenameFixture::model();
    EXPECT_EQ(fresh.templateText, QStringLiteral("{filenamebase}"));
    EXPECT_FALSE(fresh.sequence);
    EXPECT_EQ(fresh.seqText, QStringLiteral("0001"));

    // The model opened next starts at B0042, its commit uses 42 to 44 for three photos, and the
    // one opened after that finds B0045 along with the template and the switch.
    SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("B0042")));
    RenameModel stored = RenameFixture::model();
    stored.templateText = QStringLiteral("Wedding");
    stored.sequence = true;
    stored.commit();
    const RenameModel again = RenameFixture::model();
    EXPECT_EQ(again.templateText, QStringLiteral("Wedding"));
    EXPECT_TRUE(again.sequence);
    EXPECT_EQ(again.seqText, QStringLiteral("B0045"));
}

struct StartCase
{
    const char *typed;
    bool valid;
    const char *afterReset;
};

// reset() goes back to 1 but keeps the prefix and the number of digits: X0042 becomes X0001, A-099
// becomes A-001. A start that can't be read as a number has no shape to keep and becomes a plain
// "1". That includes the one with 25 digits, too many for a 64-bit integer.
class StartTexts : public testing::TestWithParam<StartCase>, public RenameFixture
{
};

TEST_P(StartTexts, OnlyAStartEndingInANumberCanBeConfirmedAndResetKeepsItsShape)
{
    RenameModel m = model();
    m.seqText = QString::fromUtf8(GetParam().typed);
    EXPECT_EQ(m.valid(), GetParam().valid);
    m.reset();
    EXPECT_EQ(m.seqText, QString::fromUtf8(GetParam().afterReset));
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTexts,
                         testing::Values(StartCase{"ABC", false, "1"}, StartCase{"X0042", true, "X0001"},
                                         StartCase{"0042", true, "0001"}, StartCase{"A-099", true, "A-001"},
                                         StartCase{"A1234567890123456789012345", false, "1"},
                                         StartCase{"", false, "1"}));

// A template of nothing but spaces or tabs would give files blank names, so it counts as empty.
TEST(RenameModel, BlankTemplateCannotBeConfirmed)
{
    RenameFixture clean;
    RenameModel m = RenameFixture::model();
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        m.templateText = blank;
        EXPECT_FALSE(m.valid()) << blank.toStdString();
    }
}

TEST(RenameModel, NumbersUsedByAnIngestWhileTheSheetIsOpenAreNotGivenTwice)
{
    RenameFixture clean;
    RenameModel m = RenameFixture::model();
    m.templateText = QStringLiteral("Party");
    m.sequence = true;
    // An ingest takes numbers meanwhile.
    SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0121")));
    // The start wasn't typed, so commit() reads the counter again instead of using the 0001 it
    // opened with.
    EXPECT_EQ(m.commit(), (QStringList{"Party0121", "Party0122", "Party0123"}));
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0124"));
}

TEST(RenameModel, AnUntouchedStartNeverRewindsACounterThatMoved)
{
    RenameFixture clean;
    RenameModel m = RenameFixture::model();
    SequenceNumber::setCurrent(*SequenceNumber::parse(QStringLiteral("0121")));
    // The default template uses no number, so there is nothing to count on. Writing back the 0001
    // read at opening would hand out 1 to 120 a second time.
    m.commit();
    EXPECT_EQ(SequenceNumber::current().text(), QStringLiteral("0121"));
}

TEST(RenameModel, SnapshotsKeepTemplateAndSequenceButNotTheStart)
{
    RenameFixture clean;
    RenameModel m = RenameFixture::model();
    m.templateText = QStringLiteral("Ceremony_{seqn}");
    m.sequence = true;
    m.saveSnapshot(QStringLiteral("Ceremony"));
    m.templateText = QStringLiteral("Other");
    m.sequence = false;
    // Differs from the start at the time of saving, so a snapshot that did carry one would show up
    // in the check below.
    m.seqText = QStringLiteral("0300");
    m.loadSnapshot(QStringLiteral("Ceremony"));
    EXPECT_EQ(m.templateText, QStringLiteral("Ceremony_{seqn}"));
    EXPECT_TRUE(m.sequence);
    EXPECT_EQ(m.seqText, QStringLiteral("0300"));

    // Missing snapshots and ones that don't read change nothing.
    Snapshots::save(QJsonObject{{QStringLiteral("template"), QStringLiteral("Half")}}, QStringLiteral("Half"),
                    Snapshots::Kind::Rename);
    // This snapshot has a template but no sequence switch. It is turned down as a whole, so "Half"
    // must not reach the template.
    m.loadSnapshot(QStringLiteral("Half"));
    m.loadSnapshot(QStringLiteral("Nowhere"));
    EXPECT_EQ(m.templateText, QStringLiteral("Ceremony_{seqn}"));
}

} // namespace
