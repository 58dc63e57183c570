#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The video project and video ingest runs on the real program: what they print, what they
// leave in their folder and the status they end with.
namespace {

class VideoSelfTestRuns : public testing::Test
{
protected:
    using Answer = SelfTestRun;

    Answer launch(const QStringList &arguments) { return SelfTestRun::launch(run, arguments); }

    QString path(const QString &relative) const { return QDir(m_temp.path()).filePath(relative); }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir m_temp;
};

} // namespace

TEST_F(VideoSelfTestRuns, theVideoProjectRunReadsTheSampleReplyAndMakesTheJobsFolders)
{
    const Answer answer = launch({"--videoprojecttest", path("out")});
    EXPECT_EQ(answer.status, 0);
    ASSERT_FALSE(answer.lines.isEmpty());
    EXPECT_EQ(answer.lines[0].toStdString(), R"(read: name Northwind Summit, 2 days, 10 lines, checks ["Is the drone allowed indoors?"])");
    EXPECT_TRUE(answer.lines.contains("  Video/Sorting/Day 2/04 Drone")) << answer.lines.join('\n').toStdString();
    const QStringList projects = QDir(path("out")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(projects.size(), 1);
    EXPECT_TRUE(projects[0].contains("Northwind")) << projects[0].toStdString();
    EXPECT_TRUE(QFileInfo(path("out/" + projects[0] + "/Video/Sorting/Day 1/04 Interviews")).isDir());
}

TEST_F(VideoSelfTestRuns, theVideoIngestRunCopiesEachCardIntoItsRollAndPrintsTheResults)
{
    QDir().mkpath(path("cards/clips"));
    TestVideos::plain(path("cards/clips/B.MP4"), "blue", QSize(64, 48), 0.5);
    QDir().mkpath(path("cards/SONY/PRIVATE/M4ROOT/CLIP"));
    ASSERT_TRUE(QFile::copy(path("cards/clips/B.MP4"), path("cards/SONY/PRIVATE/M4ROOT/CLIP/C0001.MP4")));
    TestFiles::put(path("cards/SONY/PRIVATE/M4ROOT/CLIP/C0001M01.XML"),
                   R"(<NonRealTimeMeta><Device manufacturer="Sony" modelName="ILCE-7SM3" serialNo="S01A1A2B"/></NonRealTimeMeta>)");
    const Answer answer = launch({"--videoingesttest", path("out"), path("cards/SONY"), path("cards/clips")});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.lines.join('\n').toStdString(), "card SONY: 1 clips \u2192 A001\n"
                                                     "card clips: 1 clips \u2192 B001\n"
                                                     "result SONY: verified, roll A001, clock not filmed\n"
                                                     "result clips: verified, roll B001, clock not filmed");
    QStringList hashLists;
    QDirIterator walk(path("out/Video"), {"*.mhl"}, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        hashLists.append(QFileInfo(walk.next()).fileName());
    hashLists.sort();
    EXPECT_EQ(hashLists.join(' ').toStdString(), "A001.mhl B001.mhl") << "each roll leaves its hash list";
}
