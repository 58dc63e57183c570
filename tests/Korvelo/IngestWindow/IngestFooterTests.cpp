#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"

#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QPushButton>

namespace {

using IngestFooterRun = RunFixture;

} // namespace

// The card reads "all copied" while a file the scan passed over for its name is still on
// it: the result says so, naming it.
TEST_F(IngestFooterRun, FilesWithHiddenNamesAreNamedAsLeftOnTheCard)
{
    const QString card = fillCard(m_base + "/Card", 2);
    Fixtures::writeJpeg(card + "/DCIM/100CANON", "..JPG");
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_EQ(model.newFiles(), 2);
    IngestFooter footer(model);
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_TRUE(footer.shownLines().contains("1 file left on Card: ..JPG (hidden name)."))
        << footer.shownLines().join('\n').toStdString();
}

// A card with photos in DCIM and clips where the camera keeps them: the photo ingest copies
// the photos only, names the clips it left, in the footer and the log, and offers the
// video ingest for the card.
TEST_F(IngestFooterRun, ClipsBesideThePhotosAreNamedAndOfferedToTheVideoIngest)
{
    const QString card = fillCard(m_base + "/Card", 1);
    TestVideos::plain(card + "/PRIVATE/M4ROOT/CLIP/C0001.MP4", "blue", QSize(64, 48), 0.5);
    TestFiles::put(card + "/PRIVATE/M4ROOT/CLIP/C0001M01.XML", "<Device modelName=\"ILCE-7SM3\"/>");
    IngestModel model;
    QList<QStringList> offered;
    model.runner().setOnOpenVideoIngest([&](const QStringList &cards) { offered.append(cards); });
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_EQ(model.newFiles(), 1) << "the photo ingest reads DCIM only";
    IngestFooter footer(model);
    model.requestStart();
    ASSERT_TRUE(finished(model));

    const QStringList lines = footer.shownLines();
    EXPECT_TRUE(lines.contains("1 clip left on Card for Ingest Video: PRIVATE/M4ROOT/CLIP/C0001.MP4."))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("All copied").isEmpty()) << "a card that keeps clips is not all copied";
    QFile log(model.logURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("1 clip left on the card for Ingest Video: PRIVATE/M4ROOT/CLIP/C0001.MP4"));

    ASSERT_FALSE(footer.ingestVideoButton()->isHidden());
    footer.ingestVideoButton()->click();
    EXPECT_EQ(offered, QList<QStringList>{{card}});
}
