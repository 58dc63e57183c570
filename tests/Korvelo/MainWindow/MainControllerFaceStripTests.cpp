/*
 * Checks which frames of a stack get a cell in the face strip, which face each cell shows and what
 * note stands there when it has none. A stub finder replaces real detection and judges a picture
 * by one pixel, so a test puts another person in a frame by recolouring it. The tests build a
 * sheet from stack sizes, put the loupe on a frame by stack and member, both counted from 0, and
 * wait for the strip, because detections end after the calls return. Picture numbers passed to
 * recolour() and url() run on across the stacks, while the labels in the cells count from 1 within
 * one stack.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "tests/support/Wait.h"

namespace {

// Every picture shows one person; a red picture shows someone else.
const IdentifiedFace person{QRectF(0.3, 0.4, 0.2, 0.3), QList<float>{1, 0}};
const IdentifiedFace stranger{QRectF(0.5, 0.5, 0.3, 0.3), QList<float>{0, 1}};

QList<IdentifiedFace> identify(const QImage &picture)
{
    // The top left pixel stands for the whole picture. Qt::red has a red value of 255, above the
    // limit of 200, so a recoloured frame yields the stranger.
    return {picture.pixelColor(0, 0).red() > 200 ? stranger : person};
}

std::optional<int> sameEmbedding(const IdentifiedFace &face, const QList<IdentifiedFace> &faces)
{
    // Exact comparison is enough, because the embeddings are constants. The first match wins, and
    // no match gives nullopt, which the strip shows as "not found".
    for (int index = 0; index < int(faces.size()); ++index)
        if (faces[index].embedding == face.embedding)
            return index;
    return std::nullopt;
}

class MainControllerFaceStrip : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        // The base must set up first. A test that needs other faces sets its own finder before the
        // first refresh.
        controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>(identify, sameEmbedding));
    }

    FaceStripView *strip() { return controller.preview()->side()->faces(); }
    QStringList labels()
    {
        QStringList labels;
        for (const FaceStripView::Cell &cell : controller.preview()->side()->faces()->cells())
            labels.append(cell.label);
        return labels;
    }
    // Every cell has its face or says it found none.
    bool filled()
    {
        // An empty strip does not count as filled: all_of is true for no cells, and a wait would
        // end before the refresh had built any.
        const QList<FaceStripView::Cell> &cells = strip()->cells();
        return !cells.isEmpty() && std::all_of(cells.cbegin(), cells.cend(), [](const FaceStripView::Cell &cell) {
            return !cell.image.isNull() || cell.label.endsWith(QStringLiteral("  not found"));
        });
    }
};

QStringList numbers(int first, int last)
{
    QStringList texts;
    for (int number = first; number <= last; ++number)
        texts.append(QString::number(number));
    return texts;
}

} // namespace

TEST(MainControllerFaceWindow, TwelveFramesStartingFiveBeforeTheCurrentOneWithinTheStack)
{
    struct Case
    {
        int count;
        int current;
        int start;
    };
    // The start is current - 5, held between 0 and count - 12. For 20 frames at 14, 9 would leave
    // only 11 frames, so it falls back to 8; at 1, -4 becomes 0. A stack of 5 is shorter than the
    // window and starts at 0.
    const QList<Case> cases = {{20, 14, 8}, {20, 7, 2}, {20, 1, 0}, {5, 4, 0}, {12, 11, 0}, {13, 12, 1}};
    for (const Case &row : cases)
        EXPECT_EQ(LoupeTools::faceWindow(row.count, row.current), row.start) << row.count << " " << row.current;
}

TEST_F(MainControllerFaceStrip, TheFifteenthOfTwentyShowsFramesNineToTwentyAndAFrameWithoutTheFaceSaysSo)
{
    recolour(11, {64, 48}, Qt::red); // the 12th frame: the person turned away
    showSheet({20, 1});
    controller.previewWiring().showInLoupe(0, 14);
    controller.loupeTools().refreshFaceStrip();
    ASSERT_TRUE(Wait::until([&] { return filled(); }));
    QStringList expected = numbers(9, 20);
    // The window starts at index 8, so cell 3 is index 11, the red frame.
    expected[3] = QStringLiteral("12  not found");
    EXPECT_EQ(labels(), expected);
    const QList<FaceStripView::Cell> cells = strip()->cells();
    for (int cell = 0; cell < int(cells.size()); ++cell) {
        // The current frame has index 14, and 14 - 8 = 6.
        EXPECT_EQ(cells[cell].current, cell == 6) << cell;
        EXPECT_FALSE(cells[cell].top) << "the first frame is not shown";
        EXPECT_EQ(cells[cell].image.isNull(), cell == 3) << cell;
    }
    EXPECT_TRUE(strip()->note().isEmpty());
}

TEST_F(MainControllerFaceStrip, ASinglePhotoAndAFrameWithoutFacesShowNotes)
{
    // Picture 0 is the single photo and 1 and 2 are the pair, so this is the pair's second frame.
    recolour(2, {64, 48}, Qt::red);
    controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>(
        [](const QImage &picture) { return picture.pixelColor(0, 0).red() > 200 ? QList<IdentifiedFace>{} : QList{person}; },
        sameEmbedding));
    showSheet({1, 2});
    controller.previewWiring().showInLoupe(0, 0);
    controller.loupeTools().refreshFaceStrip();
    EXPECT_EQ(strip()->note(), "Faces in a stack show here, side by side.");
    EXPECT_TRUE(strip()->cells().isEmpty());

    controller.previewWiring().showInLoupe(1, 1);
    controller.loupeTools().refreshFaceStrip();
    // The single photo's note must be gone by now. Otherwise the wait would end at once and the
    // next line would read the old text.
    ASSERT_TRUE(Wait::until([&] { return !strip()->note().isEmpty(); }));
    EXPECT_EQ(strip()->note(), "No faces found in this frame.");
    EXPECT_TRUE(strip()->cells().isEmpty());
}

TEST_F(MainControllerFaceStrip, AnOlderRefreshNeverFillsTheStrip)
{
    showSheet({12, 2});
    controller.previewWiring().showInLoupe(0, 3);
    controller.loupeTools().refreshFaceStrip(); // its detections are still running
    controller.previewWiring().showInLoupe(1, 0);
    controller.loupeTools().refreshFaceStrip();
    // The older refresh's own search ends too, and is dropped.
    ASSERT_TRUE(Wait::until([&] { return filled() && controller.loupeTools().faces().cached(url(3)); }));
    // The older stack would have given the labels 1 to 12.
    EXPECT_EQ(labels(), numbers(1, 2));
    EXPECT_TRUE(strip()->cells().at(0).top);
    EXPECT_TRUE(strip()->cells().at(0).current);
}

TEST_F(MainControllerFaceStrip, ALockedFaceLeadsTheStripAndAClickOnNoFaceGoesBackToTheLargest)
{
    // Its area is 0.01 against 0.06 for the person, so the guest leads only when locked.
    const IdentifiedFace guest{QRectF(0.7, 0.1, 0.1, 0.1), QList<float>{0, 0, 1}};
    controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>(
        [guest](const QImage &) { return QList<IdentifiedFace>{person, guest}; }, sameEmbedding));
    showSheet({3});
    controller.previewWiring().showInLoupe(0, 1);
    // Compares pixels: the first cell must equal the face's box cut from the cached picture. Until
    // the search of frame 0 has ended, there is no cached result and the answer is false.
    const auto faceShown = [&](const IdentifiedFace &face) {
        const std::optional<FaceFinder::Found> found = controller.loupeTools().faces().cached(url(0));
        return filled() && found && strip()->cells().at(0).image == FaceFinder::crop(found->image, face.box);
    };

    controller.loupeTools().refreshFaceStrip();
    ASSERT_TRUE(Wait::until([&] { return faceShown(person); })) << "the largest face";
    controller.loupeTools().lockFaceAt(guest.box.center());
    ASSERT_TRUE(Wait::until([&] { return faceShown(guest); }));
    EXPECT_EQ(controller.loupeTools().lockedFace()->embedding, guest.embedding);
    // This point lies in neither box, which clears the lock. The strip then fills again without a
    // call to refreshFaceStrip().
    controller.loupeTools().lockFaceAt({0.05, 0.95});
    EXPECT_FALSE(controller.loupeTools().lockedFace());
    ASSERT_TRUE(Wait::until([&] { return faceShown(person); }));
}

TEST_F(MainControllerFaceStrip, TheWindowFollowsTheCurrentFrameAndAPickedCellShowsItsFrame)
{
    showSheet({20});
    struct Row
    {
        int current;
        int first;
        int last;
    };
    for (const Row &row : {Row{0, 1, 12}, Row{10, 6, 17}, Row{19, 9, 20}}) {
        SCOPED_TRACE(row.current);
        controller.previewWiring().showInLoupe(0, row.current);
        ASSERT_EQ(controller.place().member(), row.current);
        // No refresh is asked for, so the move in the loupe must bring the strip along. The first
        // label is part of the condition because the cells of the row before are still filled.
        ASSERT_TRUE(Wait::until([&] { return filled() && labels().first() == QString::number(row.first); }));
        EXPECT_EQ(labels(), numbers(row.first, row.last));
        // Labels count from 1 and current from 0, hence the + 1: for frame 10 in a window from 6,
        // the cell is 5.
        EXPECT_TRUE(strip()->cells().at(row.current - row.first + 1).current);
    }
    // The third cell of the last window is the eleventh frame.
    strip()->onPick(2);
    EXPECT_EQ(controller.place().member(), 10);
    EXPECT_EQ(controller.library()->photos().at(*controller.place().currentPhoto()).url(), url(10));
}
