// The preview window's face strip on a real X server with the real face engine: a burst
// of a group photo, one frame of it mirrored, shows the same person's face in every frame,
// found again by embedding where position would pick a stranger.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetToolbarCommands.h"
#include "Korvelo/PreviewWindow/FaceFinder.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Writes a burst of four frames made from one group photo, opens it as a single stack and compares
// the face strip with an independent search through the faces found. The fixture replaces the
// stacking service, so the grouping is given, while detection and embeddings are the real ones.
// The test waits for the strip to settle, takes the largest face of the first frame as the one
// followed, then works out the nearest embedding in each frame and expects the strip to show
// exactly that crop.
constexpr int frames = 4;
constexpr int mirroredFrame = 2;

class FaceStripDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        const QImage photo(QStringLiteral(KORVELO_FACE_SAMPLES "/sample4.jpg"));
        if (photo.isNull() || !FaceDetector::available() || !FaceID::available())
            GTEST_SKIP() << "the face networks or the face samples are not installed (scripts/install-deps.sh)";
        // A burst: the group as shot, a little closer, moved aside, and one frame mirrored.
        const QList<QImage> burst{photo, photo.copy(photo.rect().adjusted(60, 40, -60, -40)),
                                  photo.mirrored(true, false), photo.copy(photo.rect().adjusted(120, 0, 0, 0))};
        // Each frame is brought to 1600 pixels in width, so people in the cropped frames come out
        // larger than in the first. The padded numbers, IMG_0000.JPG to IMG_0003.JPG, make name
        // order the burst order, which url and the cell checks count on.
        for (int frame = 0; frame < frames; ++frame)
            ASSERT_TRUE(burst[frame].scaledToWidth(1600, Qt::SmoothTransformation)
                            .save(root.filePath(QStringLiteral("IMG_%1.JPG").arg(frame, 4, 10, QLatin1Char('0'))), "JPG", 92));
        // The burst is one stack.
        saved = LibraryServices::current();
        LibraryServices services = saved;
        // Puts every photo into one group whatever its fingerprint says: four entries give {{0, 1,
        // 2, 3}}. A cropped or mirrored frame therefore cannot fall out of the stack.
        services.stacks = [](const QList<std::optional<Fingerprints::Entry>> &entries) {
            QList<int> all(entries.size());
            std::iota(all.begin(), all.end(), 0);
            return QList<QList<int>>{all};
        };
        // Set before the controller is made, so that none of its work can meet the former stacking
        // function.
        LibraryServices::setCurrent(services);

        controller = std::make_unique<MainController>();
        controller->loupeTools().setFaceFinder(std::make_unique<FaceFinder>(FaceID::identify, FaceID::match));
        controller->sheetTabs().newTab();
        controller->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->sheetTabs().open({root.path()}, false, false, false, false);
        ASSERT_TRUE(Wait::until([&] { return controller->library() && controller->sheetDataSource().numberOfItems() == frames; }));
        controller->sheetToolbarCommands().setStacked(true, false);
        // One member left of four photos means that the stack has formed and is folded; the loupe
        // must not open before that.
        ASSERT_TRUE(Wait::until([&] { return controller->library()->members().size() == 1; }, std::chrono::seconds(60)));
    }

    void TearDown() override
    {
        // The controller goes first, while the services it was made with are still current.
        controller.reset();
        LibraryServices::setCurrent(saved);
    }

    QString url(int frame) const { return controller->library()->photos().at(frame).url(); }

    QTemporaryDir root;
    LibraryServices saved;
    std::unique_ptr<MainController> controller;
};

double area(const QRectF &box)
{
    // Boxes are in fractions of the frame, as the mirrored check's 1 - x shows, so this is the
    // share of the picture a face fills.
    return box.width() * box.height();
}

} // namespace

TEST_F(FaceStripDesktop, ShowsTheSamePersonInEveryFrameOfABurst)
{
    controller->previewWiring().showInLoupe(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->preview()));
    controller->loupeTools().refreshFaceStrip();
    FaceStripView *strip = controller->preview()->side()->faces();
    ASSERT_TRUE(Wait::until(
        [&] {
            const QList<FaceStripView::Cell> &cells = strip->cells();
            // A cell is settled once it has an image or says that the face was not found. Waiting
            // for images alone would turn a missed face into a timeout instead of a failed label
            // check below.
            return cells.size() == frames && std::all_of(cells.cbegin(), cells.cend(), [](const FaceStripView::Cell &cell) {
                       return !cell.image.isNull() || cell.label.endsWith(QStringLiteral("not found"));
                   });
        },
        std::chrono::seconds(120)));

    // The strip follows the largest face of the frame shown.
    const std::optional<FaceFinder::Found> shown = controller->loupeTools().faces().cached(url(0));
    // Several faces are needed for the test to mean anything: with one face per frame, any way of
    // picking would be right. It also keeps max_element from returning the end of an empty list.
    ASSERT_TRUE(shown && shown->faces.size() >= 4);
    const IdentifiedFace followed =
        *std::max_element(shown->faces.cbegin(), shown->faces.cend(), [](const IdentifiedFace &a, const IdentifiedFace &b) { return area(a.box) < area(b.box); });
    ASSERT_TRUE(followed.embedding.has_value());
    const QList<FaceStripView::Cell> cells = strip->cells();
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(cells[frame].label, QString::number(frame + 1)) << "found in every frame";
        const std::optional<FaceFinder::Found> found = controller->loupeTools().faces().cached(url(frame));
        ASSERT_TRUE(found.has_value());
        // The face shown is the one whose embedding is nearest the followed face's.
        int nearest = 0;
        // On equal similarity the lower index stays, and a face without an embedding is compared
        // as an empty list.
        for (int index = 1; index < int(found->faces.size()); ++index)
            if (FaceID::similarity(*followed.embedding, found->faces[index].embedding.value_or(QList<float>()))
                > FaceID::similarity(*followed.embedding, found->faces[nearest].embedding.value_or(QList<float>())))
                nearest = index;
        EXPECT_EQ(cells[frame].image, FaceFinder::crop(found->image, found->faces[nearest].box));
        if (frame == mirroredFrame) {
            // A face centred at 0.3 in the first frame should lie at 0.7 in the mirrored one, give
            // or take 0.03. It has then moved by 0.4, well over the 0.1 asked for next; a face
            // near the middle would hardly move and could not tell the two ways of matching apart.
            EXPECT_NEAR(found->faces[nearest].box.center().x(), 1 - followed.box.center().x(), 0.03) << "the mirrored side";
            EXPECT_GT(std::abs(found->faces[nearest].box.center().x() - followed.box.center().x()), 0.1)
                << "where a stranger stands in the mirrored frame";
        }
    }
}
