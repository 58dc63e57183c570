// The reference photo on its own: a real sheet of files and preview window, and small
// fakes of the loupe it sits beside, which note each call. The whole window's reference
// pane is tried in MainControllerReferenceTests.cpp.
#include "Korvelo/MainWindow/ReferencePhoto.h"

#include "Korvelo/MainWindow/Seams/Loupe/LoupeShared.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "tests/Korvelo/MainWindow/FakeCullSheet.h"
#include "tests/Korvelo/MainWindow/FakeLoupeStepping.h"
#include "tests/Korvelo/MainWindow/RoleSheetTest.h"

#include <QCheckBox>
#include <QFile>

namespace {

// Every neighbour of the reference pane at once: the shown sheet and the preview window
// are real, there is no picture loader, and the loupe notes its calls.
class ReferenceFakes : public FakeCullSheet,
                       public SheetPictures,
                       public FakeLoupeStepping,
                       public LoupeZoomControl,
                       public LoupeShared
{
public:
    ReferencePhoto::Neighbours neighbours() { return {*this, *this, *this, *this, *this}; }

    QStringList calls;

    void note(const QString &call) override { calls << call; }

    ImagePipeline *pipeline() const override { return nullptr; }

    void zoomStep(int step, std::optional<QPointF>) override { calls << QStringLiteral("zoomStep %1").arg(step); }
    void cycleZoomTarget(int step) override { calls << QStringLiteral("cycleZoomTarget %1").arg(step); }
    void zoomToTarget() override { calls << "zoomToTarget"; }
    void moveKeepingZoom() override { calls << "moveKeepingZoom"; }
    bool zoomOutOnZUp() const override { return false; }
    void setZoomOutOnZUp(bool) override {}

    double zoomAmount() const override { return 1; }
    std::optional<double> fullWidth(int, QSizeF) const override { return std::nullopt; }
    QString exposureText(const QString &) override { return {}; }
    void lockToggled() override { calls << "lockToggled"; }
};

class ReferencePhotoTest : public RoleSheetTest<ReferenceFakes>
{
protected:
    // Shows `another` in place of the shown sheet, as a rescan does.
    void show(std::shared_ptr<Library> another) { fakes.shown = std::move(another); }

    ReferencePhoto reference{fakes.neighbours()};
};

} // namespace

TEST_F(ReferencePhotoTest, CopyingTheCurrentPhotoMakesItTheReferenceBesideIt)
{
    fakes.where.setCurrentPhoto(photo("IMG_2.CR3"));
    reference.copyToReference();
    EXPECT_EQ(reference.referencePhoto(), photo("IMG_2.CR3"));
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("layout %1").arg(int(PreviewLayout::Portraits))})
        << "the single layout turns to two panes";
}

TEST_F(ReferencePhotoTest, ASwapMovesTheLoupeToTheReferenceAndTheCurrentPhotoBeside)
{
    fakes.where.setCurrentPhoto(photo("IMG_1.CR3"));
    reference.copyToReference();
    fakes.calls.clear();
    fakes.where.setCurrentPhoto(photo("IMG_3.CR3"));

    reference.swapWithReference();
    EXPECT_EQ(reference.referencePhoto(), photo("IMG_3.CR3"));
    EXPECT_EQ(fakes.where.position(), cellOf(photo("IMG_1.CR3")));
    EXPECT_EQ(fakes.calls, QStringList{"moveKeepingZoom"});
}

TEST_F(ReferencePhotoTest, TheReferenceFollowsItsFileIntoANewSheetAndEndsWhenTheFileLeaves)
{
    fakes.where.setCurrentPhoto(photo("IMG_2.CR3"));
    reference.copyToReference();

    ASSERT_TRUE(QFile::remove(folder() + "/IMG_1.CR3"));
    show(open());
    EXPECT_EQ(reference.referencePhoto(), photo("IMG_2.CR3"));

    ASSERT_TRUE(QFile::remove(folder() + "/IMG_2.CR3"));
    show(open());
    EXPECT_EQ(reference.referencePhoto(), std::nullopt);
    touch("IMG_2.CR3");
    show(open());
    EXPECT_EQ(reference.referencePhoto(), std::nullopt) << "the choice ended with the file";
}

TEST_F(ReferencePhotoTest, TheLKeyFlipsLockScrollingAndStoresIt)
{
    QCheckBox *lock = fakes.preview()->side()->lockScrolling();
    const bool was = lock->isChecked();
    reference.toggleLockScrolling();
    EXPECT_NE(lock->isChecked(), was);
    EXPECT_EQ(fakes.calls, QStringList{"lockToggled"});
}
