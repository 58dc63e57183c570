/*
 * Checks the finish, a stored switch between flat colours and shaded ones, and the backdrops that
 * are painted with it. With the finish on, colours are mixed toward darker targets and bars get
 * gradients; with it off, the colours come back as given. Switching stores the choice, posts
 * notifications that followers act on, and must drop any mixes remembered from before. The tests
 * start with nothing stored, which counts as on.
 */
#include "Korvelo/ContactSheet/Grid/BarBackdrop.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetBackdrop.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FinishTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::standard().remove(QStringLiteral("newLook")); }
    void TearDown() override { Defaults::standard().remove(QStringLiteral("newLook")); }
};

// The default tolerance is just over half a step, so a channel rounded to a whole number from 0 to
// 255 still passes against the exact value.
void expectRgb(const QColor &color, double red, double green, double blue, double tolerance = 0.6)
{
    EXPECT_NEAR(color.redF() * 255, red, tolerance);
    EXPECT_NEAR(color.greenF() * 255, green, tolerance);
    EXPECT_NEAR(color.blueF() * 255, blue, tolerance);
}

QImage render(QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

TEST_F(FinishTest, IsOnUntilTheSettingSaysOtherwise)
{
    EXPECT_TRUE(Finish::on());
    // Written past Finish::set on purpose of the check: on() has to answer from the setting as it
    // now stands.
    Defaults::standard().setValue(QStringLiteral("newLook"), false);
    EXPECT_FALSE(Finish::on());
    Finish::set(true);
    EXPECT_TRUE(Finish::on());
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("newLook")), true);
}

TEST_F(FinishTest, StandardGreysMoveHalfwayInLinearLight)
{
    struct Case
    {
        const char *name;
        int from;
        int target;
        double red, green, blue;
    };
    // Mixing is done on linear light, not on the stored values. For the sheet's red, 0x47 is 71
    // and 0x13 is 19; their plain average is 45, but halfway in light gives about 52.3.
    const Case cases[] = {
        {"sheet", 0x474747, 0x131416, 52.3, 52.5, 52.9},
        {"card", 0x6A6A6A, 0x25272B, 80.5, 81.0, 81.9},
        {"label", 0x818181, 0x1F2024, 95.9, 96.0, 96.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds colours without alpha, so full opacity is added here.
        expectRgb(Finish::toward(QColor::fromRgb(QRgb(0xFF000000u | unsigned(c.from))), c.target), c.red, c.green, c.blue);
    }
    // A translucent colour comes back opaque, and a second ask gives the same answer.
    const QColor translucent = QColor::fromRgbF(0.5f, 0.2f, 0.8f, 0.5f);
    EXPECT_EQ(Finish::toward(translucent, 0x131416).alpha(), 255);
    EXPECT_EQ(Finish::toward(translucent, 0x131416), Finish::toward(translucent, 0x131416));
}

TEST_F(FinishTest, ShadeBlendsHalfTheAmountTowardWhiteOrBlack)
{
    const QColor c(100, 150, 200);
    // An amount of 0.2 moves each channel a tenth of its way to 255: red goes from 100 to 100 +
    // 15.5 = 115.5. A negative amount goes toward black: -0.11 leaves 94.5 percent, so 100 becomes
    // 94.5.
    expectRgb(Finish::shade(c, 0.2), 100 + 0.1 * 155, 150 + 0.1 * 105, 200 + 0.1 * 55);
    expectRgb(Finish::shade(c, -0.11), 100 * 0.945, 150 * 0.945, 200 * 0.945);
}

TEST_F(FinishTest, FlatFinishLeavesEveryColourAlone)
{
    Finish::set(false);
    const QColor c = QColor::fromRgbF(0.3f, 0.4f, 0.5f, 0.5f);
    // The colour is half transparent and has to stay so; with the finish on the same call would
    // return an opaque one.
    EXPECT_EQ(Finish::toward(c, 0x131416), c);
    EXPECT_EQ(Finish::shade(c, 0.5), c.toRgb());
}

TEST_F(FinishTest, SwitchingPostsBothNotificationsAndForgetsMixes)
{
    QObject context;
    QStringList heard;
    for (const QString &name : {Finish::changed, SheetLook::changed})
        Notifications::center().observe(name, &context, [&heard](const Notification &n) { heard.append(n.name); });
    const QColor before = Finish::toward(QColor(0x47, 0x47, 0x47), 0x131416);
    // The finish is already on here, and setting it again still posts both notifications, the
    // finish's own before the sheet's.
    Finish::set(true);
    EXPECT_EQ(heard, QStringList({QStringLiteral("Korvelo.newLookChanged"), QStringLiteral("KorveloSheetLookChanged")}));
    Finish::set(false);
    // A mix remembered by its colours alone would come back here although the finish is now off.
    EXPECT_EQ(Finish::toward(QColor(0x47, 0x47, 0x47), 0x131416), QColor(0x47, 0x47, 0x47));
    Finish::set(true);
    EXPECT_EQ(Finish::toward(QColor(0x47, 0x47, 0x47), 0x131416), before);
}

TEST_F(FinishTest, FollowersRunWhileTheirObjectLives)
{
    int runs = 0;
    auto object = std::make_unique<QObject>();
    // Following does not run the function at once: the count is 1 only after the first switch. The
    // object's end also ends the following, so the function is not run again.
    Finish::follow(object.get(), [&runs] { ++runs; });
    Finish::set(false);
    EXPECT_EQ(runs, 1);
    object.reset();
    Finish::set(true);
    EXPECT_EQ(runs, 1);
}

TEST_F(FinishTest, PaintBarLeavesOneBackdropBelowEverythingThatLetsClicksThrough)
{
    QWidget bar;
    bar.resize(300, 34);
    auto *button = new QWidget(&bar);
    button->setGeometry(10, 5, 40, 24);
    Finish::paintBar(&bar, [] { return QColor(90, 90, 90); });
    // A second call on the same bar changes the backdrop already there instead of adding one, so
    // the colour, sheen and missing bottom line checked below are this call's.
    Finish::paintBar(&bar, [] { return QColor(60, 60, 60); }, 0.2, false);

    const QList<BarBackdrop *> backdrops = bar.findChildren<BarBackdrop *>();
    ASSERT_EQ(backdrops.size(), 1);
    // Qt stacks children in list order, first at the bottom. The button was made before the
    // backdrop, so the backdrop has to be moved below it.
    EXPECT_EQ(bar.children().first(), backdrops.first());
    EXPECT_EQ(backdrops.first()->base(), QColor(60, 60, 60));
    EXPECT_DOUBLE_EQ(backdrops.first()->sheen(), 0.2);
    EXPECT_FALSE(backdrops.first()->bottomLine());
    EXPECT_EQ(bar.childAt(200, 20), nullptr); // the bar's empty area is the bar's own
    EXPECT_EQ(bar.childAt(20, 10), button);
    // A hidden widget gets its resize event only once it is shown, so the bar is shown before the
    // backdrop is expected to follow its size.
    bar.show();
    bar.resize(500, 40);
    EXPECT_EQ(backdrops.first()->geometry(), QRect(0, 0, 500, 40));
}

TEST_F(FinishTest, BarBackdropIsFlatOrAGradientWithEdgeLines)
{
    QWidget bar;
    bar.resize(100, 34);
    Finish::paintBar(&bar, [] { return QColor(100, 100, 100); });
    const BarBackdrop *backdrop = bar.findChild<BarBackdrop *>();
    // Draws straight into the test's painter, so no window has to be shown.
    const auto draw = [backdrop](QPainter &painter) { backdrop->draw(painter, QRectF(0, 0, 100, 34)); };

    const QImage look = render(QSize(100, 34), draw);
    EXPECT_GT(qGray(look.pixel(50, 1)), qGray(look.pixel(50, 30)));    // light top, dark foot
    EXPECT_LT(qGray(look.pixel(50, 33)), qGray(look.pixel(50, 32)));   // the closing line
    EXPECT_GT(qGray(look.pixel(50, 0)), qGray(look.pixel(50, 1)));     // the light top line

    // The backdrop is not set up again: the same object has to draw flat because it asks for the
    // finish as it draws.
    Finish::set(false);
    const QImage flat = render(QSize(100, 34), draw);
    EXPECT_EQ(flat.pixel(50, 0), QColor(100, 100, 100).rgb());
    EXPECT_EQ(flat.pixel(50, 33), QColor(100, 100, 100).rgb());
}

TEST_F(FinishTest, SheetBackdropDarkensDownwardWithAShadowAlongTheTop)
{
    const auto draw = [](QPainter &painter) { SheetBackdrop().draw(painter, QRectF(0, 0, 50, 200)); };
    const QImage image = render(QSize(50, 200), draw);
    // Row 14 is the brightest of the three sampled: the shadow darkens row 0 above it, and the
    // gradient has darkened row 199 at the foot.
    EXPECT_LT(qGray(image.pixel(25, 0)), qGray(image.pixel(25, 14)));  // the top shadow
    EXPECT_GT(qGray(image.pixel(25, 14)), qGray(image.pixel(25, 199))); // the body's gradient
}
