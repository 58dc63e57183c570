#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"

#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"
#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "tests/support/ChosenFolder.h"

#include <QRegularExpression>

namespace {

const QString day = QStringLiteral("2025-06-14");
const QString sonyRoll = QString::fromUtf8("Video/2025-06-14/Unnamed camera 1A2B/A-Cam (ILCE-7SM3 \u00b71A2B)/A001");
const QString folderRoll = QStringLiteral("Video/2025-06-14/Other cameras/B-Cam (Camera)/B001");

// A file that can't be opened gives an empty string, so a missing document fails the check on its
// contents.
QString text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lane of each clip of a timeline, by its name there.
QMap<QString, int> lanes(const QString &timeline)
{
    // Matches a clip only when its lane attribute stands before its name in the same tag. A clip
    // with lane="2" and name="B001 B.MP4" ends up in the map as "B001 B.MP4" with the value 2.
    static const QRegularExpression clip(QStringLiteral("<asset-clip [^>]*lane=\"(\\d+)\" [^>]*name=\"([^\"]+)\""));
    QMap<QString, int> lanes;
    for (auto match = clip.globalMatch(timeline); match.hasNext();) {
        const auto found = match.next();
        lanes.insert(found.captured(2), found.captured(1).toInt());
    }
    return lanes;
}

} // namespace

class VideoIngestReports : public VideoIngestFixture
{
protected:
    void SetUp() override
    {
        VideoIngestFixture::SetUp();
        // Starts from the services in force after the base SetUp, so that the ones not replaced
        // here stay as they are.
        IngestServices services = IngestServices::current();
        services.videoReports = VideoReports::write;
        IngestServices::setCurrent(std::move(services));
    }
    void TearDown() override
    {
        // The services are shared by the whole process; without this the next test would start
        // with the real report writer.
        IngestServices::setCurrent(IngestServices::standIns());
        VideoIngestFixture::TearDown();
    }

    // A clip whose metadata gives its recording time, filming the clock that shows
    // `recorded` plus `slow` seconds for its first `clockSeconds`.
    static void recordedClip(const QString &file, const QDateTime &recorded, int clockSeconds = 0, int slow = 0)
    {
        // The clip lasts one second longer than the clock is filmed: by default one second with no
        // clock at all, with clockSeconds 4 five seconds.
        TestVideos::filmedClock(file, recorded.addSecs(slow), clockSeconds, clockSeconds + 1, recorded);
        QFile written(file);
        // ReadWrite keeps the video just written, where WriteOnly alone would empty it;
        // setFileTime needs the file open.
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(QDateTime(QDate(2025, 6, 14), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
};

TEST_F(VideoIngestReports, everyRollLeavesItsDocumentsOnBothDrivesAndTheDaysTimelineHoldsEveryCamera)
{
    sonyCard(path("SONY"));
    recordedClip(path("SONY/PRIVATE/M4ROOT/CLIP/C0001.MP4"), QDateTime(QDate(2025, 6, 14), QTime(10, 0)));
    // The filmed clock shows 10:07:05 where the metadata says 10:05:00, which makes the offset of
    // 125 seconds expected below.
    recordedClip(path("clips/B.MP4"), QDateTime(QDate(2025, 6, 14), QTime(10, 5)), 4, 125);
    QDir().mkpath(path("backup drive"));
    VideoIngestModel model({path("SONY"), path("clips")});
    model.setDestination(chosenFolder(path("D")));
    model.setBackup(chosenFolder(path("backup drive/copy")));
    ASSERT_TRUE(allRead(model, 2));
    ASSERT_TRUE(ingest(model));

    for (const QString &root : {path("D"), path("backup drive/copy")}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_TRUE(text(root + "/" + sonyRoll + "/A001.mhl").contains("<file>PRIVATE/M4ROOT/CLIP/C0001.MP4</file>"));
        EXPECT_TRUE(text(root + "/" + folderRoll + "/B001.mhl").contains("<file>B.MP4</file>"));
        for (const QString &roll : {QStringLiteral("Unnamed camera 1A2B A001"), QStringLiteral("Other cameras B001")}) {
            EXPECT_TRUE(QFile::exists(root + "/Video/Reports/" + day + " " + roll + ".html")) << roll.toStdString();
            EXPECT_TRUE(QFile::exists(root + "/Video/Reports/Data/" + day + " " + roll + ".json")) << roll.toStdString();
        }
        const QMap<QString, int> placed = lanes(text(root + "/Video/Reports/" + day + " sync timeline.fcpxml"));
        // Each roll has a lane of its own and its name precedes the clip's. Comparing whole maps
        // also catches a clip too many.
        EXPECT_EQ(placed, (QMap<QString, int>{{"A001 C0001.MP4", 1}, {"B001 B.MP4", 2}}));
    }

    const QList<VideoIngestModel::Card> &cards = model.cards();
    ASSERT_TRUE(cards[0].result && cards[1].result);
    EXPECT_EQ(cards[0].result->folder, sonyRoll);
    EXPECT_FALSE(cards[0].result->clock) << "the Sony card did not film the clock";
    ASSERT_TRUE(cards[1].result->clock) << "the folder's clip filmed it";
    EXPECT_NEAR(cards[1].result->clock->offset, 125, 0.05);
    EXPECT_TRUE(VideoIngestTexts::clockText(*cards[1].result).endsWith(": every clip put right."))
        << VideoIngestTexts::clockText(*cards[1].result).toStdString();
    EXPECT_EQ(cards[1].result->timeline, path("D/Video/Reports/") + day + " sync timeline.fcpxml");
    // A card's result names the timeline on the destination, while the model lists both,
    // destination first and backup second.
    EXPECT_EQ(model.timelines(), (QStringList{path("D/Video/Reports/") + day + " sync timeline.fcpxml",
                                              path("backup drive/copy/Video/Reports/") + day + " sync timeline.fcpxml"}));

    // The same card again with one clip more: its roll is kept, only the new clip copied,
    // and the hash list still lists every clip.
    sonyCard(path("SONY"), {"C0002"});
    // Gets neither destination nor backup, yet both drives are checked below: the choice made on
    // the first model has to carry over.
    VideoIngestModel again({path("SONY")});
    ASSERT_TRUE(allRead(again, 1));
    ASSERT_TRUE(ingest(again));
    ASSERT_TRUE(again.cards()[0].progress && again.cards()[0].result);
    EXPECT_EQ(again.cards()[0].progress->copied, 2) << "the new clip and its sidecar";
    EXPECT_EQ(again.cards()[0].result->folder, sonyRoll);
    for (const QString &root : {path("D"), path("backup drive/copy")}) {
        QStringList listed;
        for (const VideoProject::HashedFile &file : VideoProject::mhlFiles(text(root + "/" + sonyRoll + "/A001.mhl")))
            listed.append(file.path);
        listed.sort();
        EXPECT_EQ(listed.join(' ').toStdString(), "PRIVATE/M4ROOT/CLIP/C0001.MP4 PRIVATE/M4ROOT/CLIP/C0001M01.XML "
                                                  "PRIVATE/M4ROOT/CLIP/C0002.MP4 PRIVATE/M4ROOT/CLIP/C0002M01.XML")
            << root.toStdString();
    }
}
