#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "KorveloCore/Previews/Preview.h"

#include "tests/Korvelo/Loupe/LoupeHarness.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

// A zoom onto a camera JPEG while only its loupe-size stand-in is at hand: the loupe asks
// for the part in view, the image pipeline decodes that part alone, and the loupe shows it
// sharp while the whole picture is still on its way.
namespace {

constexpr double zoomAmount = 4;

// The standard sources, with the whole picture's decode held until the test lets it go.
struct HeldWhole
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    PictureSources sources()
    {
        PictureSources held = PictureSources::standard();
        held.preview = [released = released, standard = held.preview](const QString &file, std::optional<int> size,
                                                                     std::optional<int> display, bool thumbnail) {
            if (!size)
                released.wait();
            return standard(file, size, display, thumbnail);
        };
        return held;
    }

    void letGo()
    {
        if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            release.set_value();
    }

    ~HeldWhole() { letGo(); }
};

// The colour the loupe shows at the middle of its picture area.
QRgb shownAtCentre(LoupeView &loupe)
{
    const QImage shown = loupe.grab().toImage();
    return shown.pixel(loupe.toWidget(loupe.centre()).toPoint());
}

// The photo's pixel under the middle of the picture area.
QRgb photoAtCentre(const LoupeView &loupe, const QImage &photo)
{
    const QRectF frame = *loupe.zoomFrame();
    const QPointF at = loupe.centre();
    const int x = int((at.x() - frame.left()) / frame.width() * photo.width());
    const int y = int((frame.bottom() - at.y()) / frame.height() * photo.height());
    return photo.pixel(x, y);
}

} // namespace

TEST(LoupeSharpRegion, ThePartInViewTurnsSharpBeforeTheWholePictureArrives)
{
    QTemporaryDir dir;
    const QString file = ImageFiles::copySample("NikonD70.jpg", dir.path());
    const QImage photo = Preview::ownImage(file, 0, 1).convertToFormat(QImage::Format_RGB32);
    const QImage standIn = Preview::load(file, 24, 1, false);
    ASSERT_LT(standIn.width(), photo.width() / 2);

    HeldWhole held;
    ImagePipeline pipeline({4, qint64(16) << 30, 1920, QColorSpace(QColorSpace::SRgb)}, held.sources());
    // Small, so the zoomed photo overflows the picture area and only a part is in view.
    LoupeHarness harness(QSize(200, 110));
    LoupeView &loupe = *harness.loupe;
    std::optional<QRectF> asked;
    loupe.onSharpRegionWanted = [&](QRectF fraction, QSize onScreen) {
        asked = fraction;
        pipeline.loadRegion(file, fraction, onScreen, [&loupe](const QImage &part, const QRectF &covered) {
            loupe.showSharpRegion(part, covered);
        });
    };
    QImage whole;
    pipeline.loadFull(file, [&whole](const QImage &picture) { whole = picture; });
    loupe.setImage(standIn, file, LoupeView::Shown::full);
    loupe.showZoomed(standIn, zoomAmount, double(photo.width()) / standIn.width(), QPointF(0.4, 0.6), loupe.centre());
    ASSERT_TRUE(asked);
    EXPECT_LT(asked->width() * asked->height(), 0.5) << "the whole photo is in view";

    ASSERT_TRUE(Wait::until([&] { return !loupe.sharpRegion().isNull(); }));
    EXPECT_TRUE(whole.isNull());
    EXPECT_EQ(shownAtCentre(loupe), photoAtCentre(loupe, photo));

    held.letGo();
    ASSERT_TRUE(Wait::until([&] { return !whole.isNull(); }));
    loupe.showZoomed(whole, zoomAmount, 1, *loupe.zoomCentreFraction(), loupe.centre());
    EXPECT_TRUE(loupe.sharpRegion().isNull());
    EXPECT_EQ(shownAtCentre(loupe), photoAtCentre(loupe, photo));
}

TEST(LoupeSharpRegion, AskedOnlyWhileAStandInIsZoomedAndKeptOnlyWhileItIs)
{
    LoupeHarness harness(QSize(200, 110));
    LoupeView &loupe = *harness.loupe;
    int asks = 0;
    loupe.onSharpRegionWanted = [&asks](QRectF, QSize) { ++asks; };
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QImage standIn(100, 75, QImage::Format_RGB32);
    standIn.fill(Qt::red);
    QImage part(40, 30, QImage::Format_RGB32);
    part.fill(Qt::green);

    loupe.setImage(photo, "/a.jpg", LoupeView::Shown::full);
    loupe.showZoomed(photo, 2, 1, QPointF(0.5, 0.5), loupe.centre());
    EXPECT_EQ(asks, 0);
    loupe.showSharpRegion(part, QRectF(0.45, 0.45, 0.1, 0.1));
    EXPECT_TRUE(loupe.sharpRegion().isNull()) << "laid over a picture as sharp";

    loupe.showZoomed(standIn, 2, 4, QPointF(0.5, 0.5), loupe.centre());
    EXPECT_EQ(asks, 1);
    loupe.showSharpRegion(part, QRectF(0.45, 0.45, 0.1, 0.1));
    EXPECT_FALSE(loupe.sharpRegion().isNull());
    // Another zoom step on the same stand-in keeps it; leaving the zoom drops it.
    loupe.showZoomed(standIn, 3, 4, QPointF(0.5, 0.5), loupe.centre());
    EXPECT_FALSE(loupe.sharpRegion().isNull());
    loupe.showFitted();
    EXPECT_TRUE(loupe.sharpRegion().isNull());
    loupe.showSharpRegion(part, QRectF(0.45, 0.45, 0.1, 0.1));
    EXPECT_TRUE(loupe.sharpRegion().isNull()) << "laid over a loupe not zoomed";
}
