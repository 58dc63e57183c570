/*
 * Checks the estimate of the culling time left, the record of moves behind it, and the choice
 * between stacks and single frames. The estimate is a plain calculation on lists of times made up
 * here, while the record is driven through a clock the test sets, so neither depends on real time.
 * The choice lives in the shared settings and is asked for in a modal box, which a timer set
 * beforehand answers.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/MainWindow/CullMode.h"
#include "Korvelo/MainWindow/CullPace.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"
#include "Platform/Settings/Defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QDateTime start = QDateTime::fromString("2025-06-14T10:00:00Z", Qt::ISODate);

// Moves `gap` seconds apart, `count` of them.
QList<QDateTime> movesEvery(double gap, int count)
{
    QList<QDateTime> moves;
    // The first move falls on the start itself, so `count` moves make one gap fewer: 11 moves give
    // 10 gaps.
    for (int i = 0; i < count; ++i)
        moves.append(start.addMSecs(qint64(gap * 1000 * i)));
    return moves;
}

struct Estimate
{
    const char *name;
    double gap;      // seconds between moves, 11 moves
    int remaining;
    // No value means that no estimate is shown.
    std::optional<QString> text;
};

class TimeLeft : public testing::TestWithParam<Estimate>
{
};

TEST_P(TimeLeft, RoundsAsTheProgressLineShowsIt)
{
    const Estimate &row = GetParam();
    // A gap of 4 s for 100 photos is 400 s, or 6.7 minutes, shown as 7. From an hour on the
    // rounding is coarser: 61 minutes read as 1 h and 118 as 2 h, while 75 keep their 15 minutes.
    EXPECT_EQ(CullPace::timeLeft(movesEvery(row.gap, 11), row.remaining), row.text);
}

// 10 gaps of `gap` seconds times `remaining` photos.
INSTANTIATE_TEST_SUITE_P(
    Estimates, TimeLeft,
    testing::Values(Estimate{"fourSecondsForAHundred", 4, 100, "about 7 min left"},
                    Estimate{"justUnderAMinute", 0.599, 100, "under a minute left"},
                    Estimate{"twoAndAHalfMinutesRoundUp", 1.5, 100, "about 3 min left"},
                    Estimate{"fiftyNineMinutes", 35.4, 100, "about 59 min left"},
                    Estimate{"roundedToAnHour", 35.9, 100, "about 1 h left"},
                    Estimate{"sixtyOneMinutes", 36.6, 100, "about 1 h left"},
                    Estimate{"seventyFiveMinutes", 45, 100, "about 1 h 15 min left"},
                    Estimate{"hundredEighteenMinutes", 70.8, 100, "about 2 h left"},
                    Estimate{"nothingRemaining", 4, 0, std::nullopt}),
    [](const testing::TestParamInfo<Estimate> &info) { return std::string(info.param.name); });

TEST(TimeLeftGaps, NeedTenUsableGapsAndLeaveOutLongPauses)
{
    // Ten moves make nine gaps, one short of what an estimate needs.
    EXPECT_EQ(CullPace::timeLeft(movesEvery(4, 10), 100), std::nullopt);
    QList<QDateTime> paused = movesEvery(4, 11);
    paused.append(paused.last().addSecs(300)); // the user stopped for five minutes
    // Averaged in, the pause would give 340 s over 11 gaps, about 31 s a photo and some 52
    // minutes. Left out, the pace stays at 4 s.
    EXPECT_EQ(CullPace::timeLeft(paused, 100), "about 7 min left");
}

class CullPaceMoves : public testing::Test
{
protected:
    SheetPlace place;
    // Built from `place`, which must therefore be declared first.
    CullPace pace{place};
    QDateTime clock = start;

    void SetUp() override
    {
        // The pace reads the fixture's clock at each call, so a test passes time by changing
        // `clock`.
        pace.now = [this] { return clock; };
    }
};

TEST_F(CullPaceMoves, JumpsAwayShiftTheTimesAndComingBackEndsTheJump)
{
    pace.noteCullPosition(0);
    pace.noteCullPosition(20);
    EXPECT_EQ(pace.jumpedFrom(), 0);
    // Moving on after a jump keeps the place it started from. Position 2 then ends the jump, so
    // coming back near 0 is enough.
    pace.noteCullPosition(25);
    EXPECT_EQ(pace.jumpedFrom(), 0);
    pace.noteCullPosition(2);
    EXPECT_EQ(pace.jumpedFrom(), std::nullopt);
}

TEST_F(CullPaceMoves, TheSamePhotoAgainAddsNoMoveAndAPauseShiftsTheTimes)
{
    pace.noteMove();
    pace.noteMove();
    EXPECT_EQ(pace.moveTimes().size(), 1);
    clock = clock.addSecs(30);
    // The one recorded time moves forward to the present, so the 30 idle seconds do not count as
    // time spent on the photo.
    pace.pausePace();
    EXPECT_EQ(pace.moveTimes(), QList<QDateTime>{clock});
}

class CullModeChoice : public testing::Test
{
protected:
    void TearDown() override
    {
        Defaults::standard().remove("cullMode");
        Defaults::standard().remove("cullModeDefault");
    }

    // Answers the next modal question with `button`, ticking "Don't ask again" first when
    // asked to; keeps what it saw.
    void answerWith(const QString &button, bool dontAsk)
    {
        // The modal box blocks its caller, so the answer is queued first and runs inside the box's
        // own event loop. The lambda copies its arguments because this function has returned by
        // then.
        QTimer::singleShot(0, [=, this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            asked = box->text();
            // The tick has to come before the click, which closes the box.
            box->checkBox()->setChecked(dontAsk);
            for (QAbstractButton *candidate : box->buttons())
                if (candidate->text() == button)
                    candidate->click();
        });
    }

    QString asked;
};

TEST_F(CullModeChoice, RemembersPerSheetAndReadsOnlyTheTwoWords)
{
    EXPECT_EQ(CullMode::savedMode("/a"), std::nullopt);
    CullMode::saveMode("/a", true);
    CullMode::saveMode("/b", false);
    EXPECT_EQ(CullMode::savedMode("/a"), true);
    EXPECT_EQ(CullMode::savedMode("/b"), false);
    // A stored value of the wrong kind reads as no choice at all, as does an unknown word for the
    // default.
    Defaults::standard().setValue("cullMode", QVariantMap{{"/a", 3}});
    EXPECT_EQ(CullMode::savedMode("/a"), std::nullopt);
    Defaults::standard().setValue("cullModeDefault", "sometimes");
    EXPECT_EQ(CullMode::cullModeDefault(), std::nullopt);
}

TEST_F(CullModeChoice, TheQuestionNamesTheSheetAndDontAskAgainSetsTheDefault)
{
    MainController controller;
    answerWith("One by One", true);
    EXPECT_FALSE(controller.cullMode().askMode("Wedding"));
    EXPECT_EQ(asked, "How do you want to cull Wedding?");
    EXPECT_EQ(CullMode::cullModeDefault(), false);

    // Without the tick the answer holds for this question alone: it is stacks, yet the default
    // stays at the earlier false.
    answerWith("In Stacks", false);
    EXPECT_TRUE(controller.cullMode().askMode("Wedding"));
    EXPECT_EQ(CullMode::cullModeDefault(), false);
}

} // namespace
