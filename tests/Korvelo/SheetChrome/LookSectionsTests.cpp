/*
 * Checks the settings sections for the sheet's look and for the clipping levels against the stored
 * defaults they show and change, and counts the change notifications they post. The defaults and
 * the notification center are shared by the tests in this process, so the fixture removes the keys
 * before and after each one. A section is built after the stored values are in place, and a
 * counter after the preparing changes, so that it counts just the step under test.
 */
#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/SheetChrome/ClippingLevelsSection.h"
#include "Korvelo/SheetChrome/ColorWell.h"
#include "Korvelo/SheetChrome/SheetLookSection.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Everything clear() removes for the look: five colours and two measures. A new look key belongs
// here as well, or a value stored by one test would carry over into the next.
const QStringList lookKeys = {QStringLiteral("sheetLook.card"),  QStringLiteral("sheetLook.selected"),
                              QStringLiteral("sheetLook.label"), QStringLiteral("sheetLook.text"),
                              QStringLiteral("sheetLook.sheet"), QStringLiteral("sheetLook.frame"),
                              QStringLiteral("sheetLook.gap")};

// Counts the posts of one notification from its construction on. The callback counts through this,
// and the QObject member keeps the struct from being copied, so that pointer stays right.
struct PostCounter
{
    explicit PostCounter(const QString &name)
    {
        Notifications::center().observe(name, &context, [this](const Notification &) { ++count; });
    }
    QObject context;
    int count = 0;
};

class LookSectionsTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override
    {
        clear();
        // Not one of the look keys, so clear() leaves it and it is removed separately.
        Defaults::standard().remove(QStringLiteral("newLook"));
    }
    static void clear()
    {
        for (const QString &key : lookKeys)
            Defaults::standard().remove(key);
        Defaults::standard().remove(ClippingLevels::highlightKey);
        Defaults::standard().remove(ClippingLevels::shadowKey);
    }
};

// The width of the red picture's run of pixels along the cell's middle row.
int pictureWidth(const PMCellView &cell)
{
    QImage image(cell.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.paint(painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    int width = 0;
    const int y = int(cell.pictureArea().center().y());
    // Counts exact matches of the red, so an edge pixel blended with its surroundings is left out.
    // The picture under test must be filled with this same colour.
    for (int x = 0; x < image.width(); ++x)
        width += image.pixelColor(x, y) == QColor(200, 40, 40) ? 1 : 0;
    return width;
}

} // namespace

TEST_F(LookSectionsTest, WithNothingStoredTheSectionShowsTheStandardLook)
{
    SheetLookSection section;
    EXPECT_EQ(section.frameSlider()->value(), 8);
    EXPECT_EQ(section.gapSlider()->value(), 6);
    EXPECT_FALSE(section.standardButton()->isEnabled());
    EXPECT_EQ(section.well(QStringLiteral("sheet"))->color(), QColor(0x47, 0x47, 0x47));
    EXPECT_EQ(section.well(QStringLiteral("selected"))->color(), QColor(0xF7, 0xFB, 0xC3));
    // One well for each of the five colour keys; the frame and the gap have sliders instead.
    EXPECT_EQ(section.findChildren<ColorWell *>().size(), 5);
    const QStringList texts = [&] {
        QStringList list;
        for (const QLabel *label : section.findChildren<QLabel *>())
            list << label->text();
        return list;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("8 pt")));
    EXPECT_TRUE(texts.contains(QStringLiteral("6 pt")));
}

TEST_F(LookSectionsTest, MovingTheFrameSliderStoresAnnouncesAndWidensTheCellFrame)
{
    // Set before the first measurement, so both widths are taken under the same finish.
    Finish::set(false);
    PMCellView cell;
    cell.size = QSizeF(242, 205);
    QPixmap picture(300, 200);
    picture.fill(QColor(200, 40, 40));
    cell.picture = picture;
    const int widthAtEight = pictureWidth(cell);

    SheetLookSection section;
    PostCounter posts(SheetLook::changed);
    section.frameSlider()->setValue(9);

    const QVariant stored = Defaults::standard().value(QStringLiteral("sheetLook.frame"));
    EXPECT_EQ(stored.typeId(), QMetaType::Double);
    EXPECT_EQ(stored.toDouble(), 9.0);
    EXPECT_EQ(posts.count, 1);
    EXPECT_TRUE(section.standardButton()->isEnabled());
    // The cell was made before the slider moved and is not touched in between, so it has to follow
    // the stored look without being rebuilt. A wider frame leaves the picture less room.
    EXPECT_DOUBLE_EQ(cell.pictureArea().left(), 9);
    EXPECT_LT(pictureWidth(cell), widthAtEight);

    section.frameSlider()->setValue(8);
    EXPECT_EQ(posts.count, 2);
    // Back at 8 the look counts as standard again without the button being pressed.
    EXPECT_FALSE(section.standardButton()->isEnabled());
}

TEST_F(LookSectionsTest, PickingAColourStoresItAndItsStandardMakesTheLookStandardAgain)
{
    SheetLookSection section;
    PostCounter posts(SheetLook::changed);
    section.well(QStringLiteral("card"))->pick(QColor(0x12, 0x34, 0x56));
    // The colour is kept as one number, red first: 0x12, 0x34 and 0x56 become 0x123456.
    EXPECT_EQ(Defaults::standard().integerValue(QStringLiteral("sheetLook.card")), qint64(0x123456));
    EXPECT_TRUE(section.standardButton()->isEnabled());
    // The dialog offers no opacity, and whatever alpha a colour brings is not stored.
    section.well(QStringLiteral("card"))->pick(QColor(0x6A, 0x6A, 0x6A, 40));
    // The same grey as the standard card. Had the alpha of 40 been kept, the number would differ
    // and the button would stay enabled.
    EXPECT_EQ(Defaults::standard().integerValue(QStringLiteral("sheetLook.card")), qint64(0x6A6A6A));
    EXPECT_EQ(SheetLook::color(QStringLiteral("card")).alpha(), 255);
    EXPECT_FALSE(section.standardButton()->isEnabled());
    EXPECT_EQ(posts.count, 2);
}

TEST_F(LookSectionsTest, TheStandardLookButtonRemovesTheKeysAndStoresAChangedFrame)
{
    struct Case
    {
        const char *name;
        bool frameChanged;
        int posts;
    };
    const Case cases[] = {{"only a colour changed", false, 1}, {"frame changed too", true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second case must not start from what the first one left stored, so the keys go
        // before the new section reads them.
        clear();
        SheetLookSection section;
        section.well(QStringLiteral("text"))->pick(QColor(1, 2, 3));
        if (c.frameChanged)
            section.frameSlider()->setValue(12);
        // Made after the colour and frame changes, so their own posts are not counted.
        PostCounter posts(SheetLook::changed);

        section.standardButton()->click();

        // Resetting a colour alone posts once; a frame that has to return from 12 to 8 brings a
        // second post.
        EXPECT_EQ(posts.count, c.posts);
        EXPECT_FALSE(section.standardButton()->isEnabled());
        EXPECT_EQ(section.well(QStringLiteral("text"))->color(), QColor(0xED, 0xED, 0xED));
        EXPECT_EQ(section.frameSlider()->value(), 8);
        EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("sheetLook.text")));
        EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("sheetLook.gap")));
        // A changed frame ends up stored as its standard value and not removed. isStandard
        // therefore has to go by the values and cannot ask for missing keys.
        EXPECT_EQ(Defaults::standard().contains(QStringLiteral("sheetLook.frame")), c.frameChanged);
        EXPECT_TRUE(SheetLook::isStandard());
    }
}

TEST_F(LookSectionsTest, ClippingSectionShowsStoredLevelsAndItsButtonPostsPerChangedLevel)
{
    // Stored before the section is built, which then shows 300 as it is. The shadow has nothing
    // stored and shows its standard, 3.
    Defaults::standard().setValue(ClippingLevels::highlightKey, qint64(300));
    ClippingLevelsSection section;
    EXPECT_EQ(section.highlightValue()->text(), QStringLiteral("300"));
    EXPECT_EQ(section.shadowValue()->text(), QStringLiteral("3"));
    EXPECT_TRUE(section.standardButton()->isEnabled());
    PostCounter posts(ClippingLevels::changed);

    section.standardButton()->click();
    EXPECT_EQ(Defaults::standard().integerValue(ClippingLevels::highlightKey), qint64(252));
    EXPECT_EQ(Defaults::standard().integerValue(ClippingLevels::shadowKey), qint64(3));
    EXPECT_EQ(posts.count, 1); // the shadow was already 3
    EXPECT_FALSE(section.standardButton()->isEnabled());

    section.shadowSlider()->setValue(10);
    EXPECT_EQ(Defaults::standard().value(ClippingLevels::shadowKey), QVariant(qint64(10)));
    EXPECT_EQ(posts.count, 2);
    section.highlightSlider()->setValue(200);
    EXPECT_EQ(posts.count, 3);
    EXPECT_EQ(ClippingLevels::highlight(), 200);

    section.standardButton()->click();
    // Both levels are off their standards now, shadow 10 and highlight 200, so the button adds two
    // posts to the three so far.
    EXPECT_EQ(posts.count, 5);
}
