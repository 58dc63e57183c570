#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "tests/support/AccessibleProgramTest.h"
#include "tests/support/TestFiles.h"

#include <QDir>

// The real program's settings window as a screen reader user works it: opened from the
// menu, its pages chosen in the sidebar, its buttons pressed over AT-SPI; what it keeps
// is read from the disk.
namespace {

const QString pushButtonRole = QStringLiteral("push button");

class SettingsWindowProgram : public AccessibleProgramTest
{
protected:
    bool openSettings() { return startAndChoose(QStringLiteral("Settings...")); }
};

} // namespace

// The stacks kept so far are measured once the page shows; Clear, once confirmed, takes
// their folder away and the row reads nothing kept.
TEST_F(SettingsWindowProgram, ClearingStacksRemovesTheirFolderAndTheRowReadsZero)
{
    const QString stacks = run.dataFolder() + QStringLiteral("/Korvelo/Fingerprints");
    TestFiles::put(stacks + QStringLiteral("/a/one.fp"), QByteArray(1500, 'x'));
    TestFiles::put(stacks + QStringLiteral("/two.fp"), QByteArray(2500, 'y'));
    ASSERT_TRUE(openSettings());

    ASSERT_TRUE(pressWhenThere(pushButtonRole, QStringLiteral("Caching")));
    ASSERT_TRUE(shows(QStringLiteral("label"), QStringLiteral("Stacks size: ") + SizeText::bytes(4000)))
        << everythingShown();

    ASSERT_TRUE(AtspiDriver::press(pushButtonRole, QStringLiteral("Clear Stacks…")));
    ASSERT_TRUE(pressWhenThere(pushButtonRole, QStringLiteral("Clear"))) << everythingShown();
    ASSERT_TRUE(shows(QStringLiteral("label"), QStringLiteral("Stacks size: ") + SizeText::bytes(0)))
        << everythingShown();
    EXPECT_FALSE(QDir(stacks).exists());
    EXPECT_TRUE(ProgramRun::terminate(program));
}

// Five typed lines, two of them empty: Save Labels keeps the first three with words.
TEST_F(SettingsWindowProgram, SavedLabelsAreTheFirstThreeNonEmptyLines)
{
    const QString typed = QStringLiteral("{Filename}\n\nISO {ISO}\n\n{Rating}\n{Lens}");
    const QStringList kept{QStringLiteral("{Filename}"), QStringLiteral("ISO {ISO}"), QStringLiteral("{Rating}")};

    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(pressWhenThere(pushButtonRole, QStringLiteral("Contact Sheet")));
    ASSERT_TRUE(Wait::until(
        [&] { return AtspiDriver::type(QStringLiteral("text"), QStringLiteral("Thumbnail labels"), typed); }, patience));
    ASSERT_TRUE(AtspiDriver::press(pushButtonRole, QStringLiteral("Save Labels")));

    // The store writes its file shortly after a change; quitting writes it again.
    EXPECT_TRUE(Wait::until([&] { return saved().stringListValue(ThumbnailLabels::key) == kept; }, patience));
    ASSERT_TRUE(ProgramRun::terminate(program));
    EXPECT_EQ(saved().stringListValue(ThumbnailLabels::key), kept);
}
