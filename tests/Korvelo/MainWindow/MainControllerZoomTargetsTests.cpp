/*
 * Checks where the loupe zooms to: the order of last spot, faces and centre, the steps through
 * these targets, the full size a zoom is measured by, and the locked face the zoom follows to the
 * next photo. The fixture's tests use a face finder that returns fixed boxes, so the expected
 * points can be worked out by hand as fractions of the picture. Previews and faces arrive in the
 * background, and a test that needs them at once loads them first with holdPreview() or
 * findFaces().
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Previews/RawRender.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Wait.h"

#include <QTemporaryDir>

namespace {

const IdentifiedFace small{QRectF(0.30, 0.29, 0.04, 0.04), std::nullopt};  // centre (0.32, 0.31)
const IdentifiedFace large{QRectF(0.30, 0.50, 0.20, 0.20), std::nullopt};  // centre (0.40, 0.60)
const IdentifiedFace medium{QRectF(0.60, 0.30, 0.10, 0.10), std::nullopt}; // centre (0.65, 0.35)

class MainControllerZoomTargets : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        // The largest face comes last in this list (areas 0.0016, 0.01 and 0.04), so targets that
        // begin with it show that they were sorted by size.
        controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>([](const QImage &) {
            return QList<IdentifiedFace>{small, medium, large};
        }));
        // The full size that the cases of fullWidth() below are measured against.
        showSheet({1, 1}, {1600, 1200});
        controller.previewWiring().showInLoupe(0, 0);
        controller.preview()->pane()->resize(400, 300);
    }

    // Fills the finder's cache. zoomTargets() offers only faces already found; for a photo not yet
    // looked at, it gives the other targets alone.
    void findFaces(const QString &file)
    {
        bool found = false;
        controller.loupeTools().faces().find(file, [&found](const FaceFinder::Found &) { found = true; });
        ASSERT_TRUE(Wait::until([&found] { return found; }));
    }
    // Puts the loupe preview in the pipeline, so a zoom shows at once.
    void holdPreview()
    {
        controller.pipeline()->keepLoupe({url(0)});
        ASSERT_TRUE(Wait::until([&] { return !controller.pipeline()->loupeImage(url(0)).isNull(); }));
    }
    std::optional<QPointF> zoomedAt() { return controller.preview()->pane()->zoomCentreFraction(); }
};

bool near(std::optional<QPointF> a, QPointF b)
{
    // No zoom at all counts as not near. The tolerance of 0.01 takes up rounding in the pane and
    // still tells all the points used here apart.
    return a && std::abs(a->x() - b.x()) < 0.01 && std::abs(a->y() - b.y()) < 0.01;
}

} // namespace

TEST_F(MainControllerZoomTargets, TheOrderKeepsTheUsersKnownWordsAndAppendsTheMissingOnes)
{
    struct Case
    {
        std::optional<QString> stored;
        QStringList order;
    };
    // Known words stay as stored, even twice; unknown ones are dropped, and missing ones follow in
    // the order last, face, centre. Words aren't trimmed: in " face,,last" the first has a leading
    // space and is unknown, so only "last" is kept, and "face" is appended as missing.
    const QList<Case> cases = {
        {std::nullopt, {"last", "face", "centre"}},
        {"face", {"face", "last", "centre"}},
        {"centre,centre", {"centre", "centre", "last", "face"}},
        {" face,,last", {"last", "face", "centre"}},
        {"middle,face", {"face", "last", "centre"}},
    };
    for (const Case &row : cases) {
        // The unset case has to be the first row, because each later row leaves its value stored.
        if (row.stored)
            Defaults::standard().setValue("zoomPriority", *row.stored);
        EXPECT_EQ(LoupeTools::zoomOrder(), row.order) << qPrintable(row.stored.value_or("unset"));
    }
}

TEST_F(MainControllerZoomTargets, TargetsFollowTheOrderLargestFaceFirstAndSkipFacesOnASpotOffered)
{
    findFaces(url(0));
    // Only 0.01 away from the small face's centre (0.32, 0.31) in each direction, so that face
    // would repeat the spot. This leaves four targets: the spot, the large face, the medium face
    // and the middle.
    controller.loupeTools().noteZoomSpot(url(0), QPointF(0.31, 0.30));
    const QList<QPointF> targets = controller.loupeTools().zoomTargets(url(0));
    ASSERT_EQ(targets.size(), 4);
    EXPECT_EQ(targets[0], QPointF(0.31, 0.30));
    EXPECT_TRUE(near(targets[1], {0.40, 0.60}));
    EXPECT_TRUE(near(targets[2], {0.65, 0.35})) << "the small face lies within 0.02 of the spot";
    EXPECT_EQ(targets[3], QPointF(0.5, 0.5));

    // A word stored twice gives its target twice. The second photo has neither a spot nor known
    // faces, so the appended "last" and "face" add nothing.
    Defaults::standard().setValue("zoomPriority", "centre,centre");
    EXPECT_EQ(controller.loupeTools().zoomTargets(url(1)), (QList<QPointF>{{0.5, 0.5}, {0.5, 0.5}})) << "no faces looked for yet";
}

TEST_F(MainControllerZoomTargets, TheFirstStepBackShowsTheLastTargetAndStepsWrap)
{
    findFaces(url(0));
    holdPreview();
    // No spot has been noted, so no face is skipped and the targets are large, medium, small and
    // middle, with indexes 0 to 3. A first step back begins at the end, and the step forward from
    // there wraps to 0.
    controller.loupeTools().cycleZoomTarget(-1);
    ASSERT_TRUE(controller.loupeTools().zoomCycle());
    EXPECT_EQ(controller.loupeTools().zoomCycle()->index, 3) << "three faces, then the middle";
    EXPECT_FALSE(controller.loupeTools().zoomOutOnZUp());
    EXPECT_TRUE(near(zoomedAt(), {0.5, 0.5}));
    controller.loupeTools().cycleZoomTarget(1);
    EXPECT_EQ(controller.loupeTools().zoomCycle()->index, 0);
    EXPECT_TRUE(near(zoomedAt(), {0.40, 0.60}));
}

TEST_F(MainControllerZoomTargets, SmartZoomMovesToALateFaceOnlyWhileNobodyStepped)
{
    Defaults::standard().setValue("smartZoom", true);
    Defaults::standard().setValue("zoomPriority", "face,centre,last");
    holdPreview();
    for (const bool step : {false, true}) {
        // A new finder in each round has nothing cached, so the faces come late again in the
        // second round.
        controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>([](const QImage &) { return QList<IdentifiedFace>{large}; }));
        // Far enough from the large face's centre (0.40, 0.60) not to suppress it. Until the face
        // is known, the targets are the middle and then this spot, so one step forward leads here.
        controller.loupeTools().noteZoomSpot(url(0), QPointF(0.35, 0.45));
        controller.loupeTools().zoomToTarget();
        EXPECT_TRUE(near(zoomedAt(), {0.5, 0.5})) << "at once, before faces are known";
        if (step)
            controller.loupeTools().cycleZoomTarget(1);
        // The late face becomes the first target. The zoom moves to it in the first round; in the
        // second, the user's step has settled the place and the zoom must stay.
        ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().faces().cached(url(0)).has_value(); }));
        EXPECT_TRUE(near(zoomedAt(), step ? QPointF(0.35, 0.45) : QPointF(0.40, 0.60))) << step;
    }
}

TEST_F(MainControllerZoomTargets, APictureWithinTenPercentOfTheFullWidthCountsAsFullSize)
{
    struct Case
    {
        QSizeF picture;
        std::optional<double> full;
    };
    // No value means that the picture itself counts as full size: 1500 of 1600 is 94 % and passes,
    // 800 is half and gives the full width 1600.
    const QList<Case> cases = {
        {{1600, 1200}, std::nullopt},
        {{1500, 1125}, std::nullopt},
        {{800, 600}, 1600},
        {{600, 800}, 1200}, // a portrait preview of a landscape photo: its width lies along the height
    };
    for (const Case &row : cases)
        EXPECT_EQ(controller.loupeTools().fullWidth(0, row.picture), row.full) << row.picture.width();
}

TEST_F(MainControllerZoomTargets, AClickOnAFaceLocksItAndAClickMissingEveryFaceReleasesIt)
{
    // Inside the large box alone, which spans 0.30 to 0.50 across and 0.50 to 0.70 down. The first
    // click has to wait for the finder; the second, at a point in no box, is answered from its
    // cache.
    controller.loupeTools().lockFaceAt({0.41, 0.62});
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().lockedFace().has_value(); }));
    EXPECT_EQ(controller.loupeTools().lockedFace()->box, large.box);
    controller.loupeTools().lockFaceAt({0.95, 0.05});
    EXPECT_FALSE(controller.loupeTools().lockedFace()) << "cached: answered at once";
}


TEST_F(MainControllerZoomTargets, TheZoomFollowsTheLockedFaceToTheNextPhoto)
{
    // The embeddings 1 and 2 tell the two apart. The locked bride is the smaller face, so a zoom
    // that merely went to the largest one would end at the groom's centre (0.40, 0.60) and fail.
    const IdentifiedFace bride{QRectF(0.60, 0.30, 0.10, 0.10), QList<float>{1}};
    const IdentifiedFace groom{QRectF(0.30, 0.50, 0.20, 0.20), QList<float>{2}};
    controller.loupeTools().setFaceFinder(std::make_unique<FaceFinder>(
        [&](const QImage &) { return QList<IdentifiedFace>{bride, groom}; },
        [](const IdentifiedFace &face, const QList<IdentifiedFace> &faces) -> std::optional<int> {
            for (int index = 0; index < int(faces.size()); ++index)
                if (faces[index].embedding == face.embedding)
                    return index;
            return std::nullopt;
        }));
    // Both previews are loaded beforehand, so that the zoom can show at once on either photo.
    controller.pipeline()->keepLoupe({url(0), url(1)});
    ASSERT_TRUE(Wait::until([&] {
        return !controller.pipeline()->loupeImage(url(0)).isNull() && !controller.pipeline()->loupeImage(url(1)).isNull();
    }));
    controller.loupeTools().zoomIn({0.5, 0.5}, std::nullopt);
    controller.loupeTools().lockFaceAt(bride.box.center());
    ASSERT_TRUE(Wait::until([&] { return controller.loupeTools().lockedFace().has_value(); }));

    controller.previewWiring().showInLoupe(1, 0);
    controller.loupeTools().followLockedFace();
    ASSERT_TRUE(Wait::until([&] { return near(zoomedAt(), bride.box.center()); }));
    EXPECT_EQ(controller.loupeTools().lockedFace()->embedding, bride.embedding);
}

// 100 % of a DNG cropped in Lightroom is its edited size, not its sensor's.
TEST(MainControllerEditedZoom, AnEditedDngIsMeasuredAtItsEditedSize)
{
    QTemporaryDir folder;
    const QString dng = ImageFiles::copySample(QStringLiteral("DNG.dng"), folder.path());
    // The crop keeps the middle half of the width and the full height, so the edited width differs
    // clearly from the sensor's.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({"-XMP-crs:HasSettings=True", "-XMP-crs:HasCrop=True", "-XMP-crs:CropLeft=0.25",
                                           "-XMP-crs:CropRight=0.75", "-XMP-crs:CropTop=0", "-XMP-crs:CropBottom=1"},
                                          dng));
    MainController controller;
    controller.sheetTabs().open({folder.path()}, false, false, false, false);
    // The sheet reads the photos' details in the background, and the full width can't be checked
    // until those of the first photo are there.
    ASSERT_TRUE(Wait::until([&] {
        return controller.library() && !controller.library()->infos().isEmpty() && controller.library()->infos().first().has_value();
    }));
    const std::optional<QSize> edited = RawRender::editedSize(dng);
    ASSERT_TRUE(edited);
    // A preview of a quarter of the edited size is far from the ten per cent limit, so a full
    // width has to be returned, and it must be the cropped one.
    EXPECT_EQ(controller.loupeTools().fullWidth(0, QSizeF(edited->width() / 4.0, edited->height() / 4.0)), edited->width());
}
