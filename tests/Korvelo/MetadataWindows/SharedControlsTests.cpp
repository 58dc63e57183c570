/*
 * Checks the small controls that the metadata windows share: a button, the row of cull choices, a
 * section bar, the variables menu and the layout icon. The tests need no window of the program
 * around them. They set a value, then read back properties, signals or callbacks, and for the
 * painted controls the pixels of a grabbed or rendered picture.
 */
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/MetadataWindows/CullPrefsRow.h"
#include "Korvelo/MetadataWindows/Info/LayoutIcon.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/SectionBar.h"
#include "Korvelo/Common/Appearance/DarkAppearance.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(MacButton, FollowsEachNewValue)
{
    int first = 0;
    int second = 0;
    MacButton button({"Copy", QKeySequence("Ctrl+Shift+C"), "Copies", [&] { ++first; }});
    EXPECT_EQ(button.shortcut(), QKeySequence("Ctrl+Shift+C"));
    EXPECT_EQ(button.toolTip(), "Copies");
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    button.setText("Copy"); // a title set earlier and equal: left as it is
    // The empty shortcut and tooltip have to overwrite the earlier ones, and the new action has to
    // replace the old one rather than join it: one click leaves first at 0 and second at 1.
    button.apply({"Copy", {}, {}, [&] { ++second; }});
    EXPECT_TRUE(button.shortcut().isEmpty());
    EXPECT_TRUE(button.toolTip().isEmpty()) << "an earlier tooltip is removed";
    button.click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(MacButton::helpWithKey("Next", QKeySequence("Ctrl+Shift+]")), "Next (Ctrl+Shift+])");
}

// A title's ampersand is text: Qt would otherwise take "& N" for a mnemonic on the space
// and draw "Save _Next".
TEST(MacButton, AnAmpersandInTheTitleShowsAsItself)
{
    MacButton button({"Save & Next ▶", {}, {}, {}});
    // A doubled ampersand is how Qt writes a literal one, so text() holds the escaped form while
    // title() and the accessible name give back what was passed in.
    EXPECT_EQ(button.text(), "Save && Next ▶");
    EXPECT_EQ(button.title(), "Save & Next ▶");
    EXPECT_EQ(button.accessibleName(), "Save & Next ▶");
    EXPECT_TRUE(button.shortcut().isEmpty()) << "no mnemonic shortcut";
}

TEST(CullPrefsRow, OffersLeaveAloneFirstAndTellsOnlyTheUsersPicks)
{
    EXPECT_EQ(CullPrefsRow::ratingTitles(),
              (QStringList{"Leave alone", "Unrated", "★", "★★", "★★★", "★★★★", "★★★★★"}));
    EXPECT_EQ(CullPrefsRow::colorClassTitles().mid(0, 3), (QStringList{"Leave alone", "0: No Color Class", "1: Red"}));
    EXPECT_EQ(CullPrefsRow::tagTitles(), (QStringList{"Leave alone", "Tagged", "Untagged"}));

    CullPrefsRow row;
    int edits = 0;
    QObject::connect(&row, &CullPrefsRow::edited, [&] { ++edits; });
    // Choices aren't list positions: "Leave alone" and "Unrated" come before the stars, so rating
    // 3 is entry 4. Colour class 0 is a pick of its own and must not read as "Leave alone".
    row.setChoice({3, 0, false});
    EXPECT_EQ(row.ratingPicker()->currentText(), "★★★");
    EXPECT_EQ(row.colorClassPicker()->currentText(), "0: No Color Class");
    EXPECT_EQ(row.choice(), (CullChoice{3, 0, false}));
    row.setChoice({});
    EXPECT_EQ(row.choice(), CullChoice{});
    // Neither setChoice call may emit edited, or loading a choice would look like a pick by the
    // user.
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(row.ratingPicker()->width(), 190);
    EXPECT_EQ(row.tagPicker()->accessibleName(), "Tag");
}

TEST(SectionBar, SpansItsColumnWhateverItsTitle)
{
    QWidget column;
    auto *stack = new QVBoxLayout(&column);
    auto *bar = new SectionBar("Status", &column);
    stack->addWidget(bar);
    column.resize(400, 100);
    column.show();
    EXPECT_EQ(bar->width(), 400 - stack->contentsMargins().left() - stack->contentsMargins().right());
    const QImage shot = bar->grab().toImage();
    // This point lies 20 pixels in from the right end at half height, so the bar's colour has to
    // reach well past the title.
    EXPECT_EQ(shot.pixelColor(shot.width() - 20, shot.height() / 2), SectionBar::barColour());
}

TEST(VariablesMenu, OffersTheCatalogueAsTokensAndHandsOverThePickedOne)
{
    const QList<VariablesMenu::Group> groups = VariablesMenu::groups();
    ASSERT_GE(groups.size(), 14);
    EXPECT_EQ(groups.first().title, "File");
    EXPECT_EQ(groups.first().tokens.first(), "{filenamebase}");

    QStringList inserted;
    VariablesMenu menu([&](const QString &token) { inserted.append(token); });
    EXPECT_EQ(menu.text(), "Variables…");
    // Action 1 is the submenu of the second group. Triggering its first entry has to pass the
    // callback the token in braces.
    QMenu *capture = menu.menu()->actions().at(1)->menu();
    EXPECT_EQ(menu.menu()->actions().at(1)->text(), "Capture date");
    capture->actions().first()->trigger();
    EXPECT_EQ(inserted, QStringList{"{datesort}"});
}

TEST(LayoutIcon, DrawsTheChosenPlacementInTheAccentColour)
{
    const QPalette palette = DarkAppearance::palette();
    const QColor accent = palette.color(QPalette::Highlight);
    // Counts exact matches only, so pixels blended with the background at an edge add nothing.
    auto accentPixels = [&](LayoutIcon icon) {
        const QImage picture = icon.pixmap(palette).toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y).rgb() == accent.rgb() ? 1 : 0;
        return count;
    };
    EXPECT_GT(accentPixels({InfoPhotoPlacement::left, true}), 150) << "photo block and outline";
    EXPECT_EQ(accentPixels({InfoPhotoPlacement::left, false}), 0);

    const QImage right = LayoutIcon{InfoPhotoPlacement::right, true}.pixmap(palette).toImage();
    // One point on each side is needed to tell right from left: at row 13, x 30 has the accent
    // colour and x 8 doesn't.
    EXPECT_EQ(right.pixelColor(30, 13).rgb(), accent.rgb()) << "the photo on the right";
    EXPECT_NE(right.pixelColor(8, 13).rgb(), accent.rgb());
}

} // namespace
