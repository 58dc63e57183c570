#include "tests/support/PhotoFolderProgramTest.h"
#include "tests/support/TestFiles.h"

// The real program quit with a caption typed into the Info window and not saved: asked as a
// text editor asks, Cancel keeps the program and the text, Save writes the caption before
// the program ends. The question is answered from the keyboard (Escape for Cancel, Return
// for Save, its default): the Info window behind it has buttons of the same names. A NEF's
// sidecar takes the case of its extension.
namespace {

const QString captionBox = QStringLiteral("Description/Caption");

class InfoWindowQuitProgram : public PhotoFolderProgramTest
{
protected:
    // Whether the question about the shown photo's unsaved changes is shown now.
    static bool asking()
    {
        const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
        return all && AtspiDriver::holds(*all, QStringLiteral("label"), QStringLiteral("Save your changes to IMG_1.NEF?"));
    }
    static bool asksToSave() { return Wait::until(asking, patience); }

    // The caption box's text as the window shows it.
    static QString shownCaption()
    {
        const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
        const std::optional<AtspiDriver::Accessible> box = all ? AtspiDriver::find(*all, QStringLiteral("text"), captionBox)
                                                               : std::nullopt;
        return box ? box->text : QString();
    }
};

} // namespace

TEST_F(InfoWindowQuitProgram, QuittingWithATypedCaptionAsksCancelKeepsItAndSaveWritesIt)
{
    for (const QString name : {"IMG_1.NEF", "IMG_2.NEF"})
        TestFiles::put(photo(name), "raw");
    ASSERT_TRUE(startOnPhotos(2));
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("Metadata (IPTC) Info...")));
    ASSERT_TRUE(Wait::until([] { return AtspiDriver::click(QStringLiteral("text"), captionBox); }, patience))
        << everythingShown();
    ASSERT_TRUE(AtspiDriver::typeKeys(QStringLiteral("Speeches")));
    ASSERT_TRUE(Wait::until([] { return shownCaption() == QStringLiteral("Speeches"); }, patience)) << everythingShown();

    ASSERT_TRUE(AtspiDriver::pressKey(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(asksToSave()) << everythingShown();
    ASSERT_TRUE(AtspiDriver::pressKey(QStringLiteral("Escape")));
    ASSERT_TRUE(Wait::until([] { return AtspiDriver::shown() && !asking(); }, patience));
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(shownCaption(), QStringLiteral("Speeches")) << "the typed text stays after Cancel";
    EXPECT_FALSE(QFile::exists(photo(QStringLiteral("IMG_1.XMP")))) << "nothing written on Cancel";

    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("text"), captionBox));
    ASSERT_TRUE(AtspiDriver::pressKey(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(asksToSave()) << everythingShown();
    ASSERT_TRUE(AtspiDriver::pressKey(QStringLiteral("Return")));
    ASSERT_TRUE(ProgramRun::finished(program));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(captionIn(photo(QStringLiteral("IMG_1.XMP"))), "Speeches");
}
