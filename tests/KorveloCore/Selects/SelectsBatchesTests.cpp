#include "KorveloCore/Selects/SelectsBatches.h"

#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Selects/SelectsOverview.h"
#include "KorveloCore/Selects/SelectsRun.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SelectsBatchesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        project.name = QStringLiteral("Gala");
        project.folder = temp.filePath("Gala");
        project.days = 1;
    }
    void TearDown() override
    {
        QFile::remove(LightroomLink::jobsFolder());
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
    }

    Photo photo(const QString &relative)
    {
        TestFiles::put(project.folder + u'/' + relative, relative.toUtf8());
        return Photo(project.folder + u'/' + relative);
    }

    // Copies the picks as a run does and hands them over.
    SelectsBatches::Sent copyAndSend(const QList<Photo> &picked, const SelectsBatches::Choice &choice)
    {
        const SelectsOverview overview = SelectsOverview::make(picked, project);
        const Selects::CopyResult copied = SelectsRun::copy(overview.plan, project);
        EXPECT_TRUE(copied.failures.isEmpty()) << copied.failures.join(u'\n').toStdString();
        return SelectsBatches::send(overview.planned, overview.plan, project, choice);
    }

    static QStringList jobs()
    {
        QStringList all;
        const QDir folder(LightroomLink::jobsFolder());
        for (const QString &name : folder.entryList({QStringLiteral("*.job")}, QDir::Files))
            all.append(QString::fromUtf8(TestFiles::contents(folder.filePath(name))));
        all.sort();
        return all;
    }

    void requestLive(const Photo &photo)
    {
        LiveRequests::Store store;
        LiveRequests::Request request;
        request.id = QStringLiteral("R1");
        request.number = 1;
        request.photos = {Project::standardised(photo.url())};
        store.requests.append(request);
        ASSERT_EQ(LiveRequests::save(ProjectSelects::key(project), store), std::nullopt);
    }

    QTemporaryDir temp;
    Project project;
};

// Picks of two batches: one job each, with only its own copies, the catalogue and the
// preset; a pick already there is listed by its own name.
TEST_F(SelectsBatchesTest, EachSelectsFolderGetsItsOwnBatchJob)
{
    const Photo first = photo("Day 1/01 Arrivals/Card/A.JPG");
    const Photo second = photo("Day 1/02 Dinner/Card/B.JPG");
    TestFiles::put(project.folder + "/Day 1/02 Dinner/Selects/B.JPG", "Day 1/02 Dinner/Card/B.JPG");
    const QString catalog = temp.filePath("Gala.lrcat");
    const SelectsBatches::Sent sent = copyAndSend({first, second}, {catalog, QStringLiteral("Warm")});
    EXPECT_TRUE(sent.missed.isEmpty());

    const QString key = ProjectSelects::key(project);
    const QString head = "catalog=" + catalog + "\ncollection=Batches/Batch%1\nkind=batch\npreset=Warm\nproject=" + key
                         + "\nprojectName=Gala\nfile=" + project.folder + "/Day 1/%2/Selects/%3\n";
    EXPECT_EQ(jobs(), (QStringList{head.arg("1", "01 Arrivals", "A.JPG"), head.arg("2", "02 Dinner", "B.JPG")}));
}

TEST_F(SelectsBatchesTest, ARequestedPhotoIsMarkedBatchedOnce)
{
    const Photo live = photo("Day 1/01 Arrivals/Card/A.JPG");
    requestLive(live);
    EXPECT_FALSE(copyAndSend({live}, {}).storeFailure);
    EXPECT_EQ(LiveRequests::load(ProjectSelects::key(project)).batched,
              QSet<QString>{Project::standardised(live.url())});
    EXPECT_TRUE(LiveRequests::unbatched(ProjectSelects::key(project)).isEmpty());
}

// A jobs folder that can't take the job: Lightroom won't get that batch, the banner says
// which and why, and its live-request photo is left for the next batch.
TEST_F(SelectsBatchesTest, ABatchThatWasNotWrittenIsNamedAndItsLivePhotosStayUnbatched)
{
    const Photo live = photo("Day 1/01 Arrivals/Card/A.JPG");
    requestLive(live);
    QDir().mkpath(LightroomLink::folder());
    TestFiles::put(LightroomLink::jobsFolder(), "a file where the jobs folder belongs");

    const SelectsBatches::Sent sent = copyAndSend({live}, {});
    ASSERT_EQ(sent.missed.size(), 1);
    EXPECT_TRUE(sent.missed.first().startsWith("Day 1 \u203A 01 Arrivals \u203A Selects (")) << sent.missed.first().toStdString();
    EXPECT_TRUE(LiveRequests::load(ProjectSelects::key(project)).batched.isEmpty());
    EXPECT_TRUE(SelectsBatches::withMissed(SelectsRun::copiedText(1, 0, false), sent)
                    .startsWith("1 photo copied to Selects (checked). The batch didn't reach Lightroom: Day 1 \u203A 01 Arrivals"));
}

TEST(SelectsRunTexts, TheBannerHasItsPartsInOrder)
{
    const struct
    {
        int copied;
        int updated;
        bool backingUp;
        const char *text;
    } rows[] = {
        {1, 0, false, "1 photo copied to Selects (checked)"},
        {2, 0, false, "2 photos copied to Selects (checked)"},
        {3, 2, true, "3 photos copied to Selects (checked), 2 updated; backing up"},
        {0, 3, false, "0 photos copied to Selects (checked), 3 updated"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SelectsRun::copiedText(row.copied, row.updated, row.backingUp), row.text);
    EXPECT_EQ(SelectsRun::failureMessage(0, 1), "0 of 1 photos copied to Selects");
    EXPECT_EQ(SelectsRun::taskTitle(5), "Copying 5 to Selects");
}

} // namespace
