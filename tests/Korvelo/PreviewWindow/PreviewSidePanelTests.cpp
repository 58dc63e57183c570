/*
 * Drives the preview window's side panel through its public widgets and callbacks. The panel takes
 * its starting state from the shared Defaults store and the saved Snapshots, so a case writes
 * those first and builds the panel after. User actions are then checked in two directions: what
 * the panel writes back to the store, and what it tells its owner through onAction, onFold,
 * onInfoViewChanged and onOpenSettings. Further cases pin the section layout in points and the
 * rules for custom crop shapes. Because the store is shared, the fixtures remove their keys around
 * the cases.
 */
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"

#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/PreviewWindow/ClickToEditField.h"
#include "Korvelo/PreviewWindow/FaceStripView.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Separators count as rows of a combo box and give an empty title, which is why the expected lists
// hold empty strings.
QStringList items(const QComboBox *box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles.append(box->itemText(i));
    return titles;
}

// Every setting the panel reads, removed before and after each case.
struct SidePanelTest : testing::Test
{
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Removes the keys rather than writing standard values, so that a panel built next takes its
    // own fallbacks. The fold keys are made from the section names, so a renamed section needs its
    // name changed here too.
    static void clear()
    {
        Defaults &settings = Defaults::standard();
        for (const char *key : {"infoText", "infoViewName", "snapshots.infoText", "cropShapeTitle",
                                "cropCustomShapes", "lockScrolling", "followFace", "showLightroomEdits", "keepZoom",
                                "smartZoom", "cropShow"})
            settings.remove(QString::fromUtf8(key));
        for (const char *name : {"Info", "Crop", "Zoom", "Histogram", "Highlights & Shadows", "Faces"})
            settings.remove(QStringLiteral("previewPanelFolded.") + QString::fromUtf8(name));
    }
};

// A panel inside a visible window of the same size, for cases that need real geometry, clicks or
// focus. The window is the panel's parent and deletes it, so the raw pointer is valid as long as
// this struct lives.
struct ShownPanel
{
    QWidget window;
    PreviewSidePanel *panel;

    explicit ShownPanel(int height = 940)
    {
        panel = new PreviewSidePanel(&window);
        window.resize(250, height);
        panel->setGeometry(0, 0, 250, height);
        window.show();
    }
};

} // namespace

// With no keys stored, every section is open, as the down-pointing triangle shows, and the three
// boxes that start ticked differ from the three that don't. A zoom mode of -1 means that no
// segment is chosen, and 100% sits at slider position 3.
TEST_F(SidePanelTest, AFreshPanelStartsFromTheStandardState)
{
    PreviewSidePanel panel;
    for (const auto &section : panel.sections())
        EXPECT_TRUE(section.header->text().startsWith(QStringLiteral("\u25BC  "))) << section.name.toStdString();
    EXPECT_EQ(panel.infoView()->currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(panel.cropShape()->currentText(), QStringLiteral("Original"));
    EXPECT_TRUE(panel.lockScrolling()->isChecked());
    EXPECT_TRUE(panel.followFace()->isChecked());
    EXPECT_TRUE(panel.showEdits()->isChecked());
    EXPECT_FALSE(panel.keepZoom()->isChecked());
    EXPECT_FALSE(panel.smartZoom()->isChecked());
    EXPECT_FALSE(panel.cropShow()->isChecked());
    EXPECT_EQ(panel.clipping()->selectedSegment(), 0);
    EXPECT_EQ(panel.zoomMode()->selectedSegment(), -1);
    EXPECT_EQ(panel.zoomValue()->text(), QStringLiteral("100%"));
    EXPECT_EQ(panel.zoomSlider()->value(), 3);
}

// The text "no" is not taken as false: lockScrolling falls back to its standard, which is on. The
// real boolean stored for keepZoom does override that box's standard, which is off.
TEST_F(SidePanelTest, ACheckBoxSettingThatIsNoBooleanGivesItsStandard)
{
    Defaults::standard().setValue(QStringLiteral("lockScrolling"), QStringLiteral("no"));
    Defaults::standard().setValue(QStringLiteral("keepZoom"), true);
    PreviewSidePanel panel;
    EXPECT_TRUE(panel.lockScrolling()->isChecked());
    EXPECT_TRUE(panel.keepZoom()->isChecked());
}

TEST_F(SidePanelTest, FoldingStoresItAndMovesTheSectionsBelowUp)
{
    ShownPanel shown;
    int folds = 0;
    shown.panel->onFold = [&] { ++folds; };
    const auto &sections = shown.panel->sections();
    // Copied as a number before the click, since the header is moved in place and its old position
    // would be lost.
    const int facesTop = sections[5].header->y();
    sections[4].header->click();
    EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("previewPanelFolded.Highlights & Shadows")), true);
    EXPECT_TRUE(sections[4].header->text().startsWith(QStringLiteral("\u25B6  ")));
    // Folding section 4 frees its 26-point content and the 4-point gap under its header, 30 in
    // all, so the header below moves up by that much.
    EXPECT_EQ(sections[5].header->y(), facesTop - 30);
    EXPECT_EQ(folds, 1);
    // A new panel opens folded as stored.
    PreviewSidePanel again;
    // Asks isHidden and not isVisible: this panel is never shown, so isVisible would be false for
    // an open section as well.
    EXPECT_TRUE(again.sections()[4].content->isHidden());
}

TEST_F(SidePanelTest, LaysSectionsOutFromTheTop)
{
    ShownPanel shown(940);
    const auto &sections = shown.panel->sections();
    // Headers keep 8 from each side, so 250 - 16 = 234 wide. Contents keep 10, so 250 - 20 = 230,
    // and start at 8 + 20 + 4 = 32.
    EXPECT_EQ(sections[0].header->geometry(), QRect(8, 8, 234, 20));
    // The 4-point gap lies between a header and its content.
    EXPECT_EQ(sections[0].content->geometry(), QRect(10, 32, 230, 222));
    EXPECT_EQ(sections[1].header->geometry().top(), 32 + 222 + 8);
}

// In a 400-point panel the sections do not all fit. Sections 3 and 5 then get 40 points, while
// section 4 keeps its own 26: 40 is what a squeezed section is given, not a minimum for every
// section.
TEST_F(SidePanelTest, SectionsThatNoLongerFitGetFortyPoints)
{
    ShownPanel shown(400);
    const auto &sections = shown.panel->sections();
    EXPECT_EQ(sections[3].content->height(), 40);
    EXPECT_EQ(sections[4].content->height(), 26);
    EXPECT_EQ(sections[5].content->height(), 40);
}

TEST_F(SidePanelTest, TheFacesSectionGrowsWithItsRows)
{
    // Tall enough that the room left does not cut the Faces section short, so its height follows
    // the number of cells alone.
    ShownPanel shown(1400);
    QList<FaceStripView::Cell> four(4);
    shown.panel->faces()->setCells(four);
    // Four cells give 156 points and an empty list gives 40. setCells must lead to a new layout by
    // itself, as nothing here asks for one.
    EXPECT_EQ(shown.panel->sections()[5].height(), 156);
    EXPECT_EQ(shown.panel->faces()->height(), 156);
    shown.panel->faces()->setCells({});
    EXPECT_EQ(shown.panel->sections()[5].height(), 40);
}

// The label follows each amount, rounded to a whole percent, but the slider has positions for
// presets only. 1.5 is no preset, so the slider stays at 3; 0.25 and 8 are, and move it to 0 and
// 10.
TEST_F(SidePanelTest, ShowsZoomAmountsAndMovesTheSliderOnlyOnPresets)
{
    PreviewSidePanel panel;
    int moved = 0;
    // The comparison adds 1 for a slider report and 0 for another action, so the final zero shows
    // that showAmount moves the slider without the owner hearing of it as a drag.
    panel.onAction = [&](PreviewSidePanel::Action action) { moved += action == PreviewSidePanel::Action::ZoomSliderMoved; };
    panel.showAmount(1.5);
    EXPECT_EQ(panel.zoomValue()->text(), QStringLiteral("150%"));
    EXPECT_EQ(panel.zoomSlider()->value(), 3);
    panel.showAmount(0.25);
    EXPECT_EQ(panel.zoomValue()->text(), QStringLiteral("25%"));
    EXPECT_EQ(panel.zoomSlider()->value(), 0);
    panel.showAmount(8);
    EXPECT_EQ(panel.zoomSlider()->value(), 10);
    panel.showAmount(0.333);
    EXPECT_EQ(panel.zoomValue()->text(), QStringLiteral("33%"));
    EXPECT_EQ(moved, 0);
}

// A template with no view name is unsaved text, shown as "Custom". Choosing "Standard" would drop
// it, so the panel first saves it as a view: "My Info" is taken here, so {ISO} goes to "My Info
// 2".
TEST_F(SidePanelTest, ChoosingStandardKeepsAnUnsavedTemplateUnderTheFirstFreeName)
{
    Snapshots::save(QStringLiteral("{Filename}"), QStringLiteral("My Info"), Snapshots::Kind::InfoText);
    Defaults::standard().setValue(QStringLiteral("infoText"), QStringLiteral("{ISO}"));
    PreviewSidePanel panel;
    EXPECT_EQ(panel.infoView()->currentText(), QStringLiteral("Custom"));
    int changed = 0;
    panel.onInfoViewChanged = [&] { ++changed; };
    panel.infoViewChosen(QStringLiteral("Standard"));
    EXPECT_EQ(Snapshots::loadText(QStringLiteral("My Info 2"), Snapshots::Kind::InfoText), QStringLiteral("{ISO}"));
    EXPECT_EQ(Defaults::standard().stringValue(QStringLiteral("infoText")), QString());
    // The active name is removed with the text. A name left behind would still point to a view
    // that is no longer in use.
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("infoViewName")));
    // "Custom" is gone from the menu, since the unsaved text it stood for is now a saved view.
    EXPECT_EQ(items(panel.infoView()),
              (QStringList{"Standard", "My Info", "My Info 2", "", "Make Views in Settings\u2026"}));
    EXPECT_EQ(panel.infoView()->currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(changed, 1);
}

// Choosing a view copies its text and its name into the store and reports one change. A view whose
// stored data cannot be read reports none.
TEST_F(SidePanelTest, ChoosingASavedViewMakesItActive)
{
    Snapshots::save(QStringLiteral("{Filename}"), QStringLiteral("Names"), Snapshots::Kind::InfoText);
    // Written as raw bytes, past the encoding that save applies, so that the name is listed but
    // its content does not load.
    Snapshots::saveData("broken", QStringLiteral("Broken"), Snapshots::Kind::InfoText);
    PreviewSidePanel panel;
    int changed = 0;
    panel.onInfoViewChanged = [&] { ++changed; };
    panel.infoViewChosen(QStringLiteral("Broken"));
    EXPECT_EQ(changed, 0);
    panel.infoViewChosen(QStringLiteral("Names"));
    EXPECT_EQ(Defaults::standard().stringValue(QStringLiteral("infoText")), QStringLiteral("{Filename}"));
    EXPECT_EQ(Defaults::standard().stringValue(QStringLiteral("infoViewName")), QStringLiteral("Names"));
    EXPECT_EQ(panel.infoView()->currentText(), QStringLiteral("Names"));
    EXPECT_EQ(changed, 1);
}

// "Custom" names what is already active, so choosing it saves and reports nothing. The settings
// entry is a command: it opens the settings once and the menu goes back to the choice before it.
TEST_F(SidePanelTest, CustomChangesNothingAndSettingsKeepsThePreviousChoice)
{
    Defaults::standard().setValue(QStringLiteral("infoText"), QStringLiteral("{ISO}"));
    PreviewSidePanel panel;
    int opened = 0;
    int changed = 0;
    panel.onOpenSettings = [&] { ++opened; };
    panel.onInfoViewChanged = [&] { ++changed; };
    panel.infoViewChosen(QStringLiteral("Custom"));
    // Still empty, so the "My Info" found at the end was saved by the settings entry and not by
    // "Custom".
    EXPECT_TRUE(Snapshots::names(Snapshots::Kind::InfoText).isEmpty());
    panel.infoViewChosen(QStringLiteral("Make Views in Settings\u2026"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(changed, 0);
    // The template is kept as a view on the way, and stays the active custom text.
    EXPECT_EQ(Snapshots::names(Snapshots::Kind::InfoText), QStringList{QStringLiteral("My Info")});
    EXPECT_EQ(panel.infoView()->currentText(), QStringLiteral("Custom"));
}

// Only 5:7 and 3000 by 2216 reach the menu. The pairs with a zero or a negative number and the
// entry of three numbers are dropped.
TEST_F(SidePanelTest, ListsCustomShapesAfterTheBuiltInOnes)
{
    Defaults::standard().setValue(QStringLiteral("cropCustomShapes"),
                                  QVariantList{QVariantList{5, 7}, QVariantList{3000, 2216}, QVariantList{0, 3},
                                               QVariantList{-1, 2}, QVariantList{1, 2, 3}});
    PreviewSidePanel panel;
    const QComboBox *menu = panel.cropShape();
    EXPECT_EQ(items(menu), (QStringList{"Original", "Unconstrained", "3:2", "2:3", "4:3", "3:4", "5:4", "4:5", "1:1",
                                        "16:9", "9:16", "", "5:7", "3000 \u00D7 2216", "", "Custom Shape\u2026",
                                        "Remove Custom Shapes"}));
    // Menu rows and shape kinds are numbered differently because of the separators. The 11
    // built-in shapes fill rows 0 to 10, the separator is row 11 and 5:7 is row 12, yet its kind
    // is number 11. The item data carries that number, so a row must not be used as an index into
    // shapeKinds.
    EXPECT_EQ(menu->itemData(12).toInt(), 11);
    EXPECT_EQ(panel.shapeKinds().at(11), CropShapeKind::of(5.0 / 7.0));
    panel.rebuildCropShapes(QStringLiteral("3000 \u00D7 2216"));
    EXPECT_EQ(panel.selectedShapeKind(), CropShapeKind::of(3000.0 / 2216.0));
    // "Custom Shape…" is a command and no shape, so a rebuild asked to select it falls back to
    // "Original".
    panel.rebuildCropShapes(QStringLiteral("Custom Shape\u2026"));
    EXPECT_EQ(menu->currentText(), QStringLiteral("Original"));
    // Row 15 is that same command, reached by index, and it yields no shape kind.
    panel.cropShape()->setCurrentIndex(15);
    EXPECT_FALSE(panel.selectedShapeKind());
}

struct ShapesCase
{
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores and wants no duplicates.
    const char *name;
    QVariant stored;
    // How many of the stored entries should be left after filtering.
    int custom;
};

// A fixture of its own, as the cases need a parameter and touch a single key. Each case overwrites
// that key first, so removing it afterwards is enough.
class CustomShapes : public testing::TestWithParam<ShapesCase>
{
protected:
    void TearDown() override { Defaults::standard().remove(QStringLiteral("cropCustomShapes")); }
};

// Entries are judged one by one, so a bad one does not take a good one with it: {3, 2} next to a
// bare 5 gives 1. Text in the place of a number, a zero, a negative or a NaN drops the entry, and
// a stored value that is no list gives 0.
TEST_P(CustomShapes, KeepOnlyTwoPositiveNumbers)
{
    Defaults::standard().setValue(QStringLiteral("cropCustomShapes"), GetParam().stored);
    EXPECT_EQ(PreviewSidePanel::customShapes().size(), GetParam().custom);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, CustomShapes,
    testing::Values(ShapesCase{"Absent", QVariant(), 0},
                    ShapesCase{"Text", QStringLiteral("3:2"), 0},
                    ShapesCase{"AnEntryThatIsNoList", QVariantList{QVariantList{3, 2}, 5}, 1},
                    ShapesCase{"AnEntryWithText", QVariantList{QVariantList{3, 2}, QVariantList{"a", 2}}, 1},
                    ShapesCase{"ZerosAndNegatives", QVariantList{QVariantList{0, 2}, QVariantList{3, -2}}, 0},
                    ShapesCase{"NotANumber", QVariantList{QVariantList{qQNaN(), 2}, QVariantList{1.5, 1}}, 1},
                    // One entry spelt as a QVariant: clang reads a list braced round a single list as a copy of it.
                    ShapesCase{"Fractions", QVariantList{QVariant(QVariantList{1.5, 1})}, 1}),
    [](const testing::TestParamInfo<ShapesCase> &info) { return info.param.name; });

// Small numbers read as a ratio with a colon, larger ones as a size with a multiplication sign.
// One large side is enough, as 0.1 by 50 shows. Fractions are written without trailing zeros.
TEST(CustomShapeTitle, WritesNumbersInTheirShortestForm)
{
    EXPECT_EQ(PreviewSidePanel::customTitle({5, 7}), QStringLiteral("5:7"));
    EXPECT_EQ(PreviewSidePanel::customTitle({3000, 2216}), QStringLiteral("3000 \u00D7 2216"));
    EXPECT_EQ(PreviewSidePanel::customTitle({1.5, 1}), QStringLiteral("1.5:1"));
    EXPECT_EQ(PreviewSidePanel::customTitle({0.1, 50}), QStringLiteral("0.1 \u00D7 50"));
}

// One click gives one action, in order. The segment is already selected when the owner looks, as
// an action carries no value and the owner has to read the control.
TEST_F(SidePanelTest, TellsTheControllerOfEachControl)
{
    ShownPanel shown;
    QList<PreviewSidePanel::Action> actions;
    shown.panel->onAction = [&](PreviewSidePanel::Action action) { actions.append(action); };
    using Action = PreviewSidePanel::Action;
    shown.panel->cropTool()->click();
    shown.panel->keepZoom()->click();
    shown.panel->cropShow()->click();
    shown.panel->clipping()->segment(3)->click();
    shown.panel->zoomMode()->segment(1)->click();
    shown.panel->cropPaste()->click();
    EXPECT_EQ(actions, (QList<Action>{Action::CropToolToggled, Action::LockToggled, Action::CropShieldToggled,
                                      Action::ClippingChanged, Action::ZoomModeChanged, Action::CropPaste}));
    EXPECT_EQ(shown.panel->clipping()->selectedSegment(), 3);
}

// A screen reader ticks a box, or checks a segment, without a click: the controller hears of
// it as of a click, once. The program's own setting of a segment tells it nothing, and a
// click on the segment already chosen chooses it again.
TEST_F(SidePanelTest, TellsTheControllerOfEachControlAScreenReaderTicks)
{
    ShownPanel shown;
    QList<PreviewSidePanel::Action> actions;
    shown.panel->onAction = [&](PreviewSidePanel::Action action) { actions.append(action); };
    using Action = PreviewSidePanel::Action;
    PreviewSidePanel &panel = *shown.panel;
    // Three boxes share LockToggled, so the action alone does not say which of them changed.
    const struct
    {
        QAbstractButton *control;
        Action action;
    } cases[] = {
        {panel.lockScrolling(), Action::LockToggled},     {panel.keepZoom(), Action::LockToggled},
        {panel.followFace(), Action::LockToggled},        {panel.smartZoom(), Action::SmartZoomToggled},
        {panel.showEdits(), Action::ShowEditsToggled},    {panel.cropTool(), Action::CropToolToggled},
        {panel.cropShow(), Action::CropShieldToggled},    {panel.clipping()->segment(2), Action::ClippingChanged},
        {panel.zoomMode()->segment(1), Action::ZoomModeChanged},
    };
    for (const auto &each : cases) {
        actions.clear();
        // Some boxes start ticked and others not, so the state is compared with the one before and
        // not with a fixed value.
        const bool before = each.control->isChecked();
        screenReaderToggles(each.control);
        EXPECT_NE(each.control->isChecked(), before) << each.control->accessibleName().toStdString();
        EXPECT_EQ(actions, QList<Action>{each.action}) << each.control->accessibleName().toStdString();
    }
    EXPECT_EQ(panel.clipping()->selectedSegment(), 2);

    actions.clear();
    panel.clipping()->setSelectedSegment(1);
    EXPECT_TRUE(actions.isEmpty()) << "the program's own choice";
    panel.clipping()->segment(1)->click();
    EXPECT_EQ(actions, QList<Action>{Action::ClippingChanged}) << "the segment already chosen, clicked";
}

TEST_F(SidePanelTest, TheAngleFieldTakesTheKeyboardOnlyAfterAClickAndGivesItBackOnReturn)
{
    ShownPanel shown;
    // Qt reports a focus widget only for the active window, so without this the later checks could
    // not see the field get the keyboard.
    QApplication::setActiveWindow(&shown.window);
    ClickToEditField *field = shown.panel->straightenValue();
    EXPECT_NE(QApplication::focusWidget(), field);
    // Tab must pass the field by; only the mouse click below arms it and gives it the keyboard.
    QTest::keyClick(&shown.window, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), field);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->isArmed());
    EXPECT_EQ(QApplication::focusWidget(), field);
    int typed = 0;
    shown.panel->onAction = [&](PreviewSidePanel::Action action) { typed += action == PreviewSidePanel::Action::StraightenTyped; };
    // Selects the shown angle so that the typed text replaces it instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2,5\u00B0"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(typed, 1);
    // The decimal comma and the degree sign stay as typed: the panel reports the entry and does
    // not rewrite it.
    EXPECT_EQ(field->text(), QStringLiteral("2,5\u00B0"));
    EXPECT_FALSE(field->isArmed());
    EXPECT_NE(QApplication::focusWidget(), field);
}
