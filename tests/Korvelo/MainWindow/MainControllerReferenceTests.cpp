// The reference photo beside the current one: choosing, swapping and showing it, its
// zoom mirrored only under lock scrolling, and its choice kept by file when the sheet's
// Library is replaced.
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>

namespace {

// Settings kept in Defaults, so they outlive a single test; the L key, for one, writes
// lockScrolling there.
const QStringList referenceKeys = {"previewLayout", "lockScrolling"};

class MainControllerReference : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        // Cleared ahead of the base SetUp, so that whatever it reads finds no stored layout or
        // lock; the key test counts on the lock starting out on.
        for (const QString &key : referenceKeys)
            Defaults::standard().remove(key);
        LoupeToolsTest::SetUp();
    }
    void TearDown() override
    {
        // Cleared again so that a layout or lock chosen here does not carry over into whichever
        // test runs next.
        for (const QString &key : referenceKeys)
            Defaults::standard().remove(key);
        LoupeToolsTest::TearDown();
    }

    PreviewWindow *preview() { return controller.preview(); }
    LoupeView *reference() { return controller.preview()->reference(); }
    // Looks the index up in the present library on each call, so checks compare files, which hold
    // when indices move. Needs a chosen reference: the optional is dereferenced unchecked.
    QString referenceURL() { return controller.library()->photos().at(*controller.reference().referencePhoto()).url(); }
};

} // namespace

TEST_F(MainControllerReference, CopyingInTheSingleLayoutGoesSideBySideAndNamesTheReference)
{
    showSheet({1, 1, 1});
    controller.previewWiring().showLoupe(1);
    ASSERT_EQ(preview()->layout(), PreviewLayout::Single);
    EXPECT_FALSE(controller.reference().referencePhoto()) << "one pane chooses none";

    controller.reference().copyToReference();
    EXPECT_EQ(preview()->layout(), PreviewLayout::Portraits);
    ASSERT_TRUE(controller.reference().referencePhoto());
    EXPECT_EQ(referenceURL(), url(1));
    EXPECT_EQ(reference()->nameField()->text(), "IMG_001.JPG    Reference");
    // The name is there at once, but the picture loads later, hence the wait.
    EXPECT_TRUE(Wait::until([&] { return reference()->shownURL() == url(1); })) << "its picture arrives";

    controller.previewWiring().stepInPreview(1);
    EXPECT_EQ(referenceURL(), url(1)) << "moving on keeps the reference";
    // Goes through the one-pane layout on purpose. The current photo has moved on by now, so a
    // switch that chose afresh would take that one instead of IMG_001.
    controller.previewWiring().setPreviewLayout(PreviewLayout::Single);
    controller.previewWiring().setPreviewLayout(PreviewLayout::Landscapes);
    EXPECT_EQ(referenceURL(), url(1)) << "a layout switch keeps a chosen reference";
}

TEST_F(MainControllerReference, SwappingShowsTheReferenceInItsStackAndTakesTheCurrentPhoto)
{
    // Stacks of two and three: photos 0 and 1, then 2 to 4. Stack 0, member 1 is therefore photo
    // 1, and stack 1, member 2 is photo 4.
    showSheet({2, 3});
    controller.previewWiring().showInLoupe(0, 1);
    controller.previewWiring().setPreviewLayout(PreviewLayout::Portraits);
    EXPECT_EQ(referenceURL(), url(1)) << "two panes take the current photo when none is chosen";

    controller.previewWiring().showInLoupe(1, 2);
    // Photo 4 is current and photo 1 the reference; afterwards they have changed places, and the
    // loupe stands in stack 0 at member 1, with only that member counted as seen.
    controller.reference().swapWithReference();
    EXPECT_EQ(controller.place().position(), 0);
    EXPECT_EQ(controller.place().member(), 1);
    EXPECT_EQ(controller.place().seenInStack(), QSet<int>{1});
    EXPECT_EQ(controller.library()->photos().at(*controller.place().currentPhoto()).url(), url(1));
    EXPECT_EQ(referenceURL(), url(4));
    EXPECT_EQ(reference()->nameField()->text(), "IMG_004.JPG    Reference");
}

TEST_F(MainControllerReference, WithLockScrollingOffZoomingOnePaneLeavesTheOther)
{
    showSheet({1, 1}, {640, 480});
    controller.previewWiring().showLoupe(0);
    preview()->side()->lockScrolling()->setChecked(false);
    controller.previewWiring().setPreviewLayout(PreviewLayout::Portraits);
    // The zoom is checked right after the call, with no wait, so the loupe image has to be in the
    // pipeline first.
    ASSERT_TRUE(Wait::until([&] { return !controller.pipeline()->loupeImage(url(0)).isNull(); }));
    controller.loupeTools().zoomIn({0.3, 0.4}, std::nullopt);
    ASSERT_TRUE(preview()->pane()->zoomed());
    EXPECT_FALSE(reference()->zoomed());

    controller.reference().zoomReference({0.6, 0.6});
    ASSERT_TRUE(Wait::until([&] { return reference()->zoomed(); })) << "the full image arrives";
    // Taken before the pan, so that a pan coming from the reference pane can be shown to leave the
    // main pane's centre where it was.
    const std::optional<QPointF> mainCentre = preview()->pane()->zoomCentreFraction();
    controller.reference().mirrorPan({0.1, 0.1}, reference());
    EXPECT_EQ(preview()->pane()->zoomCentreFraction(), mainCentre);
    controller.loupeTools().zoomToFit();
    EXPECT_TRUE(reference()->zoomed()) << "the main pane's fit is its own";
}

TEST_F(MainControllerReference, ANewLibraryKeepsTheReferenceByItsFileAndForgetsAFileGone)
{
    showSheet({1, 1, 1});
    controller.previewWiring().showLoupe(2);
    controller.reference().copyToReference();
    ASSERT_EQ(*controller.reference().referencePhoto(), 2);

    // A file that comes first moves every index on by one.
    Fixtures::writeJpeg(folder(), "A.JPG");
    controller.setLibrary(open());
    grid.reloadData();
    ASSERT_EQ(controller.library()->photos().size(), 4);
    // Without this shift, a reference kept by bare index would pass the check below as well.
    ASSERT_NE(controller.library()->photos().at(2).url(), url(2)) << "the indices moved";
    ASSERT_TRUE(controller.reference().referencePhoto());
    EXPECT_EQ(referenceURL(), url(2));

    QFile::remove(url(2));
    controller.setLibrary(open());
    EXPECT_FALSE(controller.reference().referencePhoto()) << "the file is gone from the sheet";
    // With no reference chosen, a swap must not make the current photo one.
    controller.reference().swapWithReference();
    EXPECT_FALSE(controller.reference().referencePhoto());
}

TEST_F(MainControllerReference, TheLoupeKeysChooseTheLayoutTheReferenceTheLockAndSwap)
{
    showSheet({1, 1, 1});
    controller.previewWiring().showLoupe(0);
    // Hands the key straight to the handler; the result tells whether it was taken or left to the
    // window.
    const auto press = [&](Qt::Key key, const QString &text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        return controller.cullKeys().handleKey(event, preview());
    };
    EXPECT_FALSE(press(Qt::Key_Tab, "\t")) << "one pane leaves Tab to the window";

    EXPECT_TRUE(press(Qt::Key_H, "h"));
    EXPECT_EQ(preview()->layout(), PreviewLayout::Landscapes);
    EXPECT_EQ(referenceURL(), url(0));
    controller.previewWiring().showLoupe(2);
    EXPECT_TRUE(press(Qt::Key_Slash, "/"));
    EXPECT_EQ(referenceURL(), url(2));
    EXPECT_TRUE(press(Qt::Key_V, "v"));
    EXPECT_EQ(preview()->layout(), PreviewLayout::Portraits);

    // Photo 1 is current and photo 2 the reference, so Tab has to land on position 2 and leave
    // photo 1 as the reference. Each stack holds one photo, so positions equal photo indices.
    controller.previewWiring().showLoupe(1);
    EXPECT_TRUE(press(Qt::Key_Tab, "\t"));
    EXPECT_EQ(controller.place().position(), 2);
    EXPECT_EQ(referenceURL(), url(1));

    // The lock starts out on, so the first press turns it off and the second on again; the check
    // box and the stored setting must agree after each.
    for (const bool locked : {false, true}) {
        EXPECT_TRUE(press(Qt::Key_L, "l"));
        EXPECT_EQ(preview()->side()->lockScrolling()->isChecked(), locked);
        EXPECT_EQ(Defaults::standard().boolValue("lockScrolling"), locked);
    }
}
