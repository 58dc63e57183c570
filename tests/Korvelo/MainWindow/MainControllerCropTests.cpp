/*
 * Drives the crop tool through its handlers, as the side panel and the keyboard would, and checks
 * the photo's crop, the loupe, the panel's controls and the stored settings against each other.
 * The fixture shows three photos of 300 by 200 pixels with the first in the loupe; its helpers set
 * a control and then call the handler for it. Crop rectangles are fractions of the picture, so
 * proportions have to be worked out in pixels: half the width by half the height is 150 by 100, or
 * 3:2.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/ClickToEditField.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "KorveloCore/Photos/Crop.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/DefaultsCoding.h"
#include "tests/support/TestFiles.h"

#include <QComboBox>
#include <QPushButton>
#include <QUndoStack>

namespace {

class MainControllerCrop : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        showSheet({1, 1, 1}, {300, 200});
        controller.previewWiring().showInLoupe(0, 0);
        loupe()->resize(900, 700);
        loupe()->setImage(QImage(300, 200, QImage::Format_RGB32), url(0), LoupeView::Shown::full);
    }

    LoupeView *loupe() { return controller.preview()->pane(); }
    PreviewSidePanel *side() { return controller.preview()->side(); }
    std::optional<Crop> crop(int photo) const { return controller.library()->photos().at(photo).crop(); }

    void turnTool(bool on)
    {
        side()->cropTool()->setChecked(on);
        controller.cropTool().cropToolToggled();
    }
    // A title missing from the menu gives index -1 and so clears the selection, which later checks
    // of the current text would show.
    void chooseShape(const QString &title)
    {
        side()->cropShape()->setCurrentIndex(side()->cropShape()->findText(title));
        controller.cropTool().cropShapeChanged();
    }
    // The angle the photo's crop is shown turned by; 0 without a crop.
    double shownAngle(int photo) const
    {
        return crop(photo) ? crop(photo)->shown(Orientation(), {300, 200}).angle : 0;
    }
    // The shown crop's proportion in pixels of the 300 by 200 picture.
    double shownAspect(int photo) const
    {
        // The photo must have a crop, as it is read without a check. A rect of 0.4 by 0.6 gives
        // 120 / 120 = 1.
        const Crop::Shown shown = crop(photo)->shown(Orientation(), {300, 200});
        return shown.rect.width() * 300 / (shown.rect.height() * 200);
    }
};

// The settings file as written, its values whose keys start with `prefix`.
QVariantMap storedKeys(const QString &prefix)
{
    // Pending changes are written first; the file is then decoded afresh, so a test sees what was
    // stored and not the values held in memory.
    Defaults::standard().sync();
    QVariantMap found;
    const QVariantMap values = DefaultsCoding::decode(TestFiles::contents(Defaults::standard().filePath())).values;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (value.key().startsWith(prefix))
            found.insert(value.key(), value.value());
    return found;
}

} // namespace

TEST_F(MainControllerCrop, EscPutsBackTheCropTheToolStartedWithAndStoresNothingWhenNothingChanged)
{
    turnTool(true);
    controller.cropTool().cropChanged(QRectF(0.1, 0.1, 0.5, 0.5), 0);
    ASSERT_TRUE(crop(0));
    // There was no crop when the tool was turned on, so going back to the start means removing the
    // one just drawn.
    EXPECT_TRUE(controller.cropTool().cropKey(Qt::Key_Escape, {}));
    EXPECT_FALSE(crop(0)) << "a new crop is cleared again";
    EXPECT_FALSE(loupe()->cropTool());
    EXPECT_FALSE(side()->cropTool()->isChecked());

    const int steps = MainController::undo().count();
    turnTool(true);
    EXPECT_TRUE(controller.cropTool().cropKey(Qt::Key_Escape, {}));
    EXPECT_EQ(MainController::undo().count(), steps) << "nothing changed, nothing stored";
    EXPECT_FALSE(controller.cropTool().cropKey(Qt::Key_Escape, {})) << "the tool is off";
}

TEST_F(MainControllerCrop, ReturnAndEnterApplyAndOtherKeysAreLeft)
{
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        turnTool(true);
        controller.cropTool().cropChanged(QRectF(0.2, 0.2, 0.5, 0.5), 0);
        // False leaves the key to others; the tool must stay on, as the next key still has to
        // apply the crop.
        EXPECT_FALSE(controller.cropTool().cropKey(Qt::Key_A, QStringLiteral("a")));
        EXPECT_TRUE(controller.cropTool().cropKey(key, {}));
        EXPECT_FALSE(loupe()->cropTool());
        EXPECT_TRUE(crop(0)) << "the crop stays";
    }
}

TEST_F(MainControllerCrop, XOnAThreeByTwoShapeSelectsTwoByThreeAndTurnsTheCrop)
{
    turnTool(true);
    chooseShape(QStringLiteral("3:2"));
    controller.cropTool().cropChanged(QRectF(0.25, 0.25, 0.5, 0.5), 0);
    EXPECT_TRUE(controller.cropTool().cropKey(Qt::Key_X, QStringLiteral("X")));
    // The menu has 2:3 as well, so X selects that entry and stores its title; an override is
    // needed just for a shape without such a turn.
    EXPECT_EQ(side()->cropShape()->currentText(), "2:3");
    EXPECT_EQ(Defaults::standard().stringValue("cropShapeTitle"), "2:3");
    EXPECT_FALSE(controller.cropTool().cropAspectOverride());
    EXPECT_NEAR(shownAspect(0), 2.0 / 3.0, 0.01);
}

TEST_F(MainControllerCrop, XOnACustomShapeWithoutItsTurnSetsAnOverrideAndLeavesTheMenu)
{
    controller.cropTool().askCustomShape = [] { return std::pair{QStringLiteral("7"), QStringLiteral("5")}; };
    turnTool(true);
    chooseShape(QStringLiteral("Custom Shape\u2026"));
    EXPECT_EQ(side()->cropShape()->currentText(), "7:5");
    EXPECT_TRUE(controller.cropTool().cropKey(Qt::Key_X, QStringLiteral("x")));
    EXPECT_EQ(side()->cropShape()->currentText(), "7:5");
    ASSERT_TRUE(controller.cropTool().cropAspectOverride());
    // The menu keeps 7:5, while the turned proportion, 5 / 7 or about 0.714, is held beside it as
    // the override.
    EXPECT_NEAR(*controller.cropTool().cropAspectOverride(), 5.0 / 7.0, 1e-9);
    EXPECT_NEAR(shownAspect(0), 5.0 / 7.0, 0.01);
}

TEST_F(MainControllerCrop, ACustomShapeIsAddedOnceAndOnlyWhenBothSidesArePositiveFiniteNumbers)
{
    struct Case
    {
        const char *name;
        QString width;
        QString height;
        QString selected;
        int shapes;
    };
    // The rows build on each other, as the shape count and the selection carry over. 3000 and 2216
    // are titled as pixel sizes, a decimal comma is read as a point, and 1e400 is beyond the range
    // of a double. A refused row leaves the count at 2 and the last good shape selected.
    const QList<Case> cases = {
        {"pixel sizes", "3000", "2216", "3000 \u00D7 2216", 1},
        {"again, not twice", " 3000 ", "2216", "3000 \u00D7 2216", 1},
        {"a comma", "2,5", "1", "2.5:1", 2},
        {"infinity", "inf", "2", "2.5:1", 2},
        {"not a number", "nan", "2", "2.5:1", 2},
        {"too large", "1e400", "2", "2.5:1", 2},
        {"text", "wide", "2", "2.5:1", 2},
        {"zero", "0", "2", "2.5:1", 2},
    };
    for (const Case &row : cases) {
        controller.cropTool().askCustomShape = [row] { return std::pair{row.width, row.height}; };
        chooseShape(QStringLiteral("Custom Shape\u2026"));
        EXPECT_EQ(side()->cropShape()->currentText(), row.selected) << row.name;
        EXPECT_EQ(PreviewSidePanel::customShapes().size(), row.shapes) << row.name;
    }
    chooseShape(QStringLiteral("Remove Custom Shapes"));
    EXPECT_TRUE(PreviewSidePanel::customShapes().isEmpty());
    EXPECT_EQ(side()->cropShape()->currentText(), "Original");
}

// One damaged entry (hand-edited, or written by another version) neither hides the shapes
// beside it nor is lost when the list is written again: the list as it was is kept aside.
TEST_F(MainControllerCrop, ADamagedShapeEntryHidesNoOtherAndIsKeptAsideWhenTheListIsWritten)
{
    const QString key = QStringLiteral("cropCustomShapes");
    const QString asidePrefix = key + QStringLiteral(".damaged-");
    // The middle entry is text where the others are pairs of numbers.
    const QVariantList stored{QVariantList{5, 7}, QStringLiteral("16x9"), QVariantList{3000, 2216}};
    Defaults::standard().setValue(key, stored);
    // The list was stored without going through the panel, so the menu has to be rebuilt to show
    // it.
    side()->rebuildCropShapes(std::nullopt);
    EXPECT_NE(side()->cropShape()->findText("5:7"), -1);
    EXPECT_NE(side()->cropShape()->findText("3000 \u00D7 2216"), -1);

    controller.cropTool().askCustomShape = [] { return std::pair{QStringLiteral("4"), QStringLiteral("1")}; };
    chooseShape(QStringLiteral("Custom Shape\u2026"));
    EXPECT_EQ(side()->cropShape()->currentText(), "4:1");
    // The new list keeps both readable pairs in order and adds 4:1; the damaged text survives in
    // the list set aside, which is stored whole.
    EXPECT_EQ(storedKeys(key).value(key),
              (QVariantList{QVariantList{5, 7}, QVariantList{3000, 2216}, QVariantList{4, 1}}));
    const QVariantMap aside = storedKeys(asidePrefix);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first(), stored);

    controller.cropTool().askCustomShape = [] { return std::pair{QStringLiteral("2"), QStringLiteral("1")}; };
    chooseShape(QStringLiteral("Custom Shape\u2026"));
    EXPECT_EQ(storedKeys(asidePrefix).size(), 1) << "a list read whole is not set aside again";

    // Text in place of the list cannot be read even in part, so removing the shapes sets it aside
    // too, as the second one.
    Defaults::standard().setValue(key, QStringLiteral("5:7"));
    chooseShape(QStringLiteral("Remove Custom Shapes"));
    EXPECT_EQ(storedKeys(key).value(key), QVariantList());
    EXPECT_EQ(storedKeys(asidePrefix).size(), 2) << "a value that is no list at all";
    for (const QString &kept : storedKeys(asidePrefix).keys())
        Defaults::standard().remove(kept);
}

TEST_F(MainControllerCrop, TypedAnglesStraightenWithinLimitsAndOthersPutTheFieldBack)
{
    struct Case
    {
        QString typed;
        std::optional<double> angle;
        QString shown;
    };
    // Each row starts from the angle the row before left. 60 is held at the limit of 45, -3.14 is
    // rounded to -3.1, and 2.52 is too close to 2.5 to change anything. A row without an angle
    // expects the old one to stay.
    const QList<Case> cases = {
        {"2,5\u00B0", 2.5, "2.5\u00B0"},
        {" 2.52 ", std::nullopt, "2.5\u00B0"}, // within 0.05 of the angle now
        {"60", 45, "45.0\u00B0"},
        {"-3.14", -3.1, "-3.1\u00B0"},
        {"level", std::nullopt, "-3.1\u00B0"},
        {"nan", std::nullopt, "-3.1\u00B0"},
        {"inf", std::nullopt, "-3.1\u00B0"},
    };
    for (const Case &row : cases) {
        const double before = shownAngle(0);
        side()->straightenValue()->setText(row.typed);
        controller.cropTool().straightenTyped();
        EXPECT_EQ(side()->straightenValue()->text(), row.shown) << qPrintable(row.typed);
        ASSERT_TRUE(!row.angle || crop(0)) << qPrintable(row.typed);
        EXPECT_NEAR(shownAngle(0), row.angle.value_or(before), 1e-6) << qPrintable(row.typed);
    }
    EXPECT_TRUE(loupe()->cropTool()) << "straightening turns the tool on";
}

TEST_F(MainControllerCrop, ToolOnTheOriginalShapeKeepsTheProportionsOfTheCropThere)
{
    turnTool(true);
    chooseShape(QStringLiteral("Original"));
    controller.cropTool().cropChanged(QRectF(0.2, 0.1, 0.4, 0.6), 0); // 120 by 120 pixels
    turnTool(false);
    turnTool(true);
    // The original shape alone would give 300 / 200 = 1.5. Turning the tool on again takes the
    // proportion from the crop already there, here 1, so the square is kept.
    ASSERT_TRUE(controller.cropTool().cropAspectOverride());
    EXPECT_NEAR(*controller.cropTool().cropAspectOverride(), 1, 1e-9);
    EXPECT_NEAR(*loupe()->cropAspect(), 1, 1e-9);
}

TEST_F(MainControllerCrop, WithEveryCropDisplayOffTheWholePictureShowsAndTheControlsStillShowTheAngle)
{
    Defaults::standard().setValue("cropPreview", false);
    controller.cropTool().cropChanged(QRectF(0.1, 0.1, 0.6, 0.6), 4);
    // With the preview setting and the tool both off, the loupe gets neither rectangle nor angle,
    // but the panel still shows the 4 degrees of the photo's crop.
    EXPECT_FALSE(loupe()->cropRect());
    EXPECT_EQ(loupe()->cropAngle(), 0);
    EXPECT_EQ(side()->straightenValue()->text(), "4.0\u00B0");
    EXPECT_DOUBLE_EQ(side()->straightenAngle(), 4);
    controller.cropTool().toggleCropPreview();
    EXPECT_TRUE(loupe()->cropRect());
    EXPECT_EQ(loupe()->cropAngle(), 4);
}

TEST_F(MainControllerCrop, CopyThenPasteSetsTheCropOnTheSelectedPhotosAndInTheirXmp)
{
    controller.cropTool().cropCopy();
    EXPECT_FALSE(controller.cropTool().copiedCrop());
    EXPECT_EQ(controller.windowMessages().banner().text, "  This photo has no crop to copy.");

    controller.cropTool().cropChanged(QRectF(0.1, 0.2, 0.5, 0.6), 1.5);
    controller.cropTool().cropCopy();
    ASSERT_TRUE(controller.cropTool().copiedCrop());
    EXPECT_EQ(controller.windowMessages().banner().text, "  Crop copied");

    controller.showGrid();
    // In the grid the paste and the clear below act on the selection, not on the photo the loupe
    // showed.
    grid.setSelection({1, 2});
    controller.cropTool().cropPaste();
    Library &library = *controller.library();
    // The files are written in the background; reading them before the writes end could find no
    // crop.
    library.waitForWrites();
    for (int photo : {1, 2}) {
        EXPECT_EQ(crop(photo), controller.cropTool().copiedCrop()) << photo;
        const std::optional<QString> xmp = LibraryServices::current().embeddedXMP(url(photo));
        ASSERT_TRUE(xmp) << photo;
        const std::optional<Crop> written = Crop::read(*xmp);
        ASSERT_TRUE(written) << photo;
        // The crop in memory must match exactly, the one read back from the file only within a
        // small tolerance for rounding.
        EXPECT_NEAR(written->left, controller.cropTool().copiedCrop()->left, 1e-5);
        EXPECT_NEAR(written->angle, controller.cropTool().copiedCrop()->angle, 1e-4);
    }

    controller.cropTool().cropClear();
    EXPECT_FALSE(crop(1));
    EXPECT_FALSE(crop(2));
    EXPECT_TRUE(crop(0)) << "not selected";
}
