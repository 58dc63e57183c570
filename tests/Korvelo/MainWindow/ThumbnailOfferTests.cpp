// The thumbnail offer on its own: a real offer bar and real folders, and small fakes of the
// window's neighbours, which note each call. The offer over a whole window's network sheet
// is tried in MainControllerThumbOfferTests.cpp.
#include "Korvelo/MainWindow/ThumbnailOffer.h"

#include "Korvelo/ContactSheet/Pictures/ThumbOffer.h"
#include "Korvelo/ContactSheet/Pictures/ThumbOfferBar.h"
#include "Korvelo/MainWindow/Seams/Sheet/FolderScans.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbOfferHolder.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/MainWindow/FakeUserMessages.h"
#include "tests/support/Wait.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every neighbour of the offer at once: the bar is real, no sheet shows, and a scan of
// subfolders is cancelled.
class ThumbOfferFakes : public ShownLibrary,
                       public SheetPictures,
                       public ThumbOfferHolder,
                       public FolderScans,
                       public FakeUserMessages
{
public:
    ThumbnailOffer::Neighbours neighbours() { return {*this, *this, *this, *this, *this}; }

    QStringList calls;
    std::unique_ptr<ThumbOfferBar> bar = std::make_unique<ThumbOfferBar>();

    void note(const QString &call) override { calls << call; }

    // Returns a reference, so the empty pointer has to be a member; a reference to a temporary
    // would dangle.
    const std::shared_ptr<Library> &library() const override { return m_noSheet; }
    ImagePipeline *pipeline() const override { return nullptr; }
    ThumbOfferBar *thumbOffer() const override { return bar.get(); }
    // Gives nullopt, which stands for a cancelled scan and is not the same as an empty list, a
    // scan that found no photos.
    std::optional<QList<Photo>> scanWithCancel(const QStringList &folders) override
    {
        calls << "scan " + folders.join(' ');
        return std::nullopt;
    }

private:
    std::shared_ptr<Library> m_noSheet;
};

// Runs without a sheet: the bar and the offer are real, and what the offer asks of the window ends
// up in the fakes' calls.
class ThumbnailOfferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        offer.setUpThumbOffer();
        // Shown by hand, so that a bar found hidden later was hidden by the offer and didn't just
        // start that way.
        fakes.bar->show();
    }
    // The Never button stores its answer in the shared defaults. Left there, it would turn the
    // offer off for the tests that follow, which count on it being on when nothing is stored.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("thumbOfferOn")); }

    ThumbOfferFakes fakes;
    ThumbnailOffer offer{fakes.neighbours()};
};

} // namespace

TEST_F(ThumbnailOfferTest, EachButtonHidesTheBarAndNeverAlsoTurnsTheOfferOff)
{
    fakes.bar->notNow()->click();
    EXPECT_TRUE(fakes.bar->isHidden());
    EXPECT_TRUE(ThumbnailOffer::thumbOfferOn());

    // Each click hides the bar, so it has to be shown again before the next one can prove
    // anything.
    fakes.bar->show();
    fakes.bar->build()->click();
    EXPECT_TRUE(fakes.bar->isHidden());
    EXPECT_TRUE(fakes.calls.isEmpty()) << "no sheet was offered: nothing builds";

    fakes.bar->show();
    fakes.bar->never()->click();
    EXPECT_TRUE(fakes.bar->isHidden());
    EXPECT_FALSE(ThumbnailOffer::thumbOfferOn());
    // The list is never cleared in this test, so this also proves that the first two buttons said
    // nothing.
    EXPECT_EQ(fakes.calls, QStringList{"info: " + ThumbOffer::neverAgain()});
}

TEST_F(ThumbnailOfferTest, WithoutASheetTheBarGoesAway)
{
    offer.updateThumbOffer();
    EXPECT_TRUE(fakes.bar->isHidden());
}

TEST_F(ThumbnailOfferTest, BuildingAFolderWithoutPhotosSaysSo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Without subfolders the scan that can be cancelled isn't used: the list below holds the
    // message and no scan.
    offer.buildThumbnails({folder.path()}, false);
    // The message needn't be there when the call returns, so the test waits for the first note
    // before comparing.
    ASSERT_TRUE(Wait::until([&] { return !fakes.calls.isEmpty(); }));
    EXPECT_EQ(fakes.calls, QStringList{"info: " + ThumbOffer::noPhotos(ThumbOffer::title({folder.path()}, false))});
}

TEST_F(ThumbnailOfferTest, ACancelledScanOfSubfoldersBuildsNothing)
{
    // The folder needn't exist, as the fake scan only notes its path.
    offer.buildThumbnails({"/photos/2024"}, true);
    // Nothing follows the scan: a cancelled one ends quietly, without the message that a folder
    // without photos gets.
    EXPECT_EQ(fakes.calls, QStringList{"scan /photos/2024"});
}
