#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/TestVideos.h"
#include "Platform/Drives/Destinations.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

namespace {

using AppDelegateVideoOffer = RunFixture;

VideoIngestWindow *shownVideoIngest()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = window->findChild<VideoIngestWindow *>(); found && window->isVisible())
            return found;
    return nullptr;
}

} // namespace

// A project ingest of a card with photos in DCIM and a clip where the camera keeps it,
// plugged in as both ingest windows find cards (in the mount table): "Ingest Video…" after
// the run opens the video ingest with that card, its clip found.
TEST_F(AppDelegateVideoOffer, IngestVideoAfterAPhotoIngestListsTheCardWithTheClipItLeft)
{
    const QString card = fillCard(m_base + "/Card", 1);
    TestVideos::plain(card + "/PRIVATE/M4ROOT/CLIP/C0001.MP4", "blue", QSize(64, 48), 0.5);
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(card, "exfat")});
    IngestModel::ignoreVolumes = false;
    AppDelegate delegate({"/usr/bin/korvelo"});
    delegate.showIngest({{}, project("Summit"), false, false});
    IngestModel &model = delegate.ingestWindow()->model();
    ASSERT_TRUE(model.projectMode());
    ASSERT_TRUE(allRead(model, 1));
    ASSERT_EQ(model.sources()[0].url, card);
    ASSERT_TRUE(model.sources()[0].isVolume);
    ASSERT_TRUE(settled(model));
    ASSERT_TRUE(ownersNamed(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));

    auto *footer = delegate.ingestWindow()->findChild<IngestFooter *>();
    ASSERT_TRUE(footer);
    ASSERT_FALSE(footer->ingestVideoButton()->isHidden());
    footer->ingestVideoButton()->click();
    VideoIngestWindow *video = shownVideoIngest();
    ASSERT_TRUE(video);
    VideoIngestModel &videoModel = video->model();
    ASSERT_TRUE(Wait::until([&] { return videoModel.cards().size() == 1 && videoModel.cards()[0].files; }));
    EXPECT_EQ(videoModel.cards()[0].url, card);
    ASSERT_EQ(videoModel.cards()[0].clips().size(), 1);
    EXPECT_EQ(VideoProject::relativePath(videoModel.cards()[0].clips()[0], card), "PRIVATE/M4ROOT/CLIP/C0001.MP4");

    // The video ingest copies the clip, and so leaves nothing of the card's video behind.
    videoModel.setProjectMode(false);
    QDir().mkpath(m_base + "/Footage");
    ASSERT_TRUE(Destinations::shared().choose(m_base + "/Footage").destination); // as its Choose… button does
    videoModel.setDestination(m_base + "/Footage");
    videoModel.start();
    ASSERT_TRUE(Wait::until([&] { return videoModel.finished(); }, std::chrono::seconds(60)));
    const std::optional<SourceProgress> &progress = videoModel.cards()[0].progress;
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->copied, 1);
    EXPECT_TRUE(progress->stayingOnCard().isEmpty()) << progress->stayingOnCard().join(", ").toStdString();
}
