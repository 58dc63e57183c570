// What every Tools batch shares, on its own: a real sheet of files, and small fakes of the
// window's neighbours, which note each call. The report forms on the whole window are
// tried in ToolBatchTests.cpp.
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MainWindow/FeatureCommands/CommandFakes.h"

namespace {

class ToolBatchAlone : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Beep::setListener([this] { ++beeps; });
        raw(QStringLiteral("IMG_1"));
        raw(QStringLiteral("IMG_2"));
        fakes.shown = open();
    }
    void TearDown() override
    {
        Beep::setListener({});
        LibraryTest::TearDown();
    }

    CommandFakes fakes;
    int beeps = 0;
};

} // namespace

// The chosen photos as they are; without a sheet nothing at all; with nothing chosen a
// beep and the red banner naming the command's verb.
TEST_F(ToolBatchAlone, ThePhotosAreTheChosenOnesElseABeepAndABanner)
{
    fakes.chosen = {1, 0};
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), (QList<int>{1, 0}));
    EXPECT_TRUE(fakes.calls.isEmpty());

    fakes.chosen.clear();
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), std::nullopt);
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("red: Select the photos to trim first.")});
    EXPECT_EQ(beeps, 1);

    fakes.calls.clear();
    fakes.shown.reset();
    fakes.chosen = {0};
    EXPECT_EQ(ToolBatch::photos(fakes.neighbours(), QStringLiteral("trim")), std::nullopt);
    EXPECT_TRUE(fakes.calls.isEmpty());
    EXPECT_EQ(beeps, 1);
}

// The user's first button goes on, another stops; a self-test run goes on unasked.
TEST_F(ToolBatchAlone, TheQuestionIsAskedUnlessASelfTestDrivesTheWindow)
{
    const Alert question{QStringLiteral("Go on?"), QString(), {QStringLiteral("Go"), Alert::cancel}, QString()};
    EXPECT_TRUE(ToolBatch::confirm(fakes.neighbours(), question));
    fakes.answer = 1;
    EXPECT_FALSE(ToolBatch::confirm(fakes.neighbours(), question));
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("alert: Go on?"), QStringLiteral("alert: Go on?")}));

    fakes.calls.clear();
    fakes.selfTest = true;
    EXPECT_TRUE(ToolBatch::confirm(fakes.neighbours(), question));
    EXPECT_TRUE(fakes.calls.isEmpty());
}

// A batch that made new files has the folder read again before it reports, since a new
// sheet would hide the banner; one that changed facts only reports.
TEST_F(ToolBatchAlone, TheFolderIsReadAgainBeforeTheReport)
{
    const LiveNeighbours live(fakes.neighbours());
    ToolBatch::runCounted(live, *fakes.shown, {0, 1}, [](const Photo &) {}, QStringLiteral("Done"),
                          ToolBatch::Refresh::folder);
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("rescan"), QStringLiteral("green: Done: 2 photos")}));

    fakes.calls.clear();
    ToolBatch::runCounted(live, *fakes.shown, {0}, [](const Photo &) {}, QStringLiteral("Done"),
                          ToolBatch::Refresh::facts);
    drainWrites(*fakes.shown);
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("green: Done: 1 photo")});
}

// The end of a batch that comes back after the window has gone reaches none of the
// window's neighbours.
TEST_F(ToolBatchAlone, NothingIsToldOnceTheWindowHasGone)
{
    ToolBatch::runCounted(LiveNeighbours(fakes.neighbours()), *fakes.shown, {0, 1}, [](const Photo &) {},
                          QStringLiteral("Done"), ToolBatch::Refresh::folder);
    fakes.mainWindow.reset();
    drainWrites(*fakes.shown);
    EXPECT_TRUE(fakes.calls.isEmpty()) << fakes.calls.join(u'|').toStdString();
}
