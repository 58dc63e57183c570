/*
 * Drives items of the Tools menu through a real AppDelegate and checks that each reaches its
 * command. The fixture builds the menu and counts beeps through a listener; the test opens a sheet
 * with a photo but no selection, triggers the items one by one and reads the banner each puts up.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Shell/MainMenu.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

class ToolMenuCommands : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        delegate.buildMenu();
        Beep::setListener([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The listener holds a pointer to this fixture, so it must go before the fixture does.
        Beep::setListener({});
        LibraryTest::TearDown();
    }

    // Matches the whole title, dots included, among the menu's direct items, not those of
    // submenus; gives null if there is none.
    QAction *toolsItem(const QString &title)
    {
        for (QAction *action : MainMenu::menu(*delegate.menuBar(), QStringLiteral("Tools"))->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    AppDelegate delegate{{QStringLiteral("/usr/bin/korvelo")}};
    int beeps = 0;
};

} // namespace

// The Tools menu's file and position items are live and reach their commands: with a
// sheet open and nothing chosen, each beeps and asks for photos in its own words.
TEST_F(ToolMenuCommands, FileAndPositionItemsReachTheirCommands)
{
    // The sheet has a photo, so the request to select some comes from the empty selection and not
    // from an empty sheet.
    Fixtures::writeJpeg(folder(), QStringLiteral("IMG_1.JPG"));
    delegate.main().setLibrary(open());
    delegate.main().grid()->reloadData();
    const std::pair<const char *, const char *> items[] = {
        {"Convert RAW to DNG...", "convert"},
        {"Apply Rotation to JPEGs...", "rotate"},
        {"Trim Data After End of JPEGs", "trim"},
        {"Embed ICC Profile into JPEGs", "update"},
        {"Extract JPEG Previews from RAW Photos", "extract from"},
        {"Reverse Geocode", "geocode"},
        {"Import GPS Coordinates...", "place"},
        {"Set GPS Coordinates...", "place"},
    };
    for (const auto &[title, verb] : items) {
        QAction *item = toolsItem(QString::fromUtf8(title));
        ASSERT_TRUE(item) << title;
        EXPECT_TRUE(item->isEnabled()) << title;
        // Both GPS items ask with the same words, so a banner left by the first could hide that
        // the second did nothing.
        delegate.main().windowMessages().hideBanner();
        item->trigger();
        EXPECT_EQ(delegate.main().windowMessages().banner().text.trimmed(),
                  QStringLiteral("Select the photos to %1 first.").arg(QLatin1String(verb)))
            << title;
    }
    // One beep for each of the eight items; a silent item or a double beep changes the sum.
    EXPECT_EQ(beeps, 8);
}
