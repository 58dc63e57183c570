#include "KorveloCore/Selects/LiveRequestSend.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Selects/SelectsRun.h"

#include "KorveloCore/Selects/LiveRequestNames.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using LiveRequestSend::Choice;

const QDateTime recordedAt = QDateTime(QDate(2026, 6, 14), QTime(14, 25), Qt::UTC);

class LiveRequestSendTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        QDir(LiveRequests::folder()).removeRecursively();
        project.name = QStringLiteral("Summit");
        project.folder = temp.filePath("Summit");
    }
    void TearDown() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        QFile::remove(LiveRequests::folder());
        QDir(LiveRequests::folder()).removeRecursively();
    }

    Photo photo(const QString &relative, const QByteArray &bytes)
    {
        TestFiles::put(project.folder + u'/' + relative, bytes);
        return Photo(project.folder + u'/' + relative);
    }

    // The one job in place, line by line.
    static QStringList onlyJob()
    {
        const QStringList jobs = QDir(LightroomLink::jobsFolder()).entryList({QStringLiteral("*.job")}, QDir::Files);
        EXPECT_EQ(jobs.size(), 1);
        return QString::fromUtf8(TestFiles::contents(LightroomLink::jobsFolder() + u'/' + jobs.value(0))).split(u'\n', Qt::SkipEmptyParts);
    }

    LiveRequestSend::Recorded send(const QList<Photo> &photos, const Choice &choice)
    {
        const LiveRequestSend::Planned planned = LiveRequestSend::plan(photos, project);
        const QStringList failures = LiveRequestSend::copy(planned, project);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
        return LiveRequestSend::record(project, photos, planned.targets, choice, recordedAt);
    }

    QTemporaryDir temp;
    Project project;
};

TEST_F(LiveRequestSendTest, CopiesRecordTheNextNumberAndHandTheRequestToLightroom)
{
    LiveRequests::Store earlier;
    earlier.requests = {{"A", 1, recordedAt, "One", {}, {"/x/1.JPG"}, {}}, {"B", 4, recordedAt, "Four", {}, {"/x/4.JPG"}, {}}};
    ASSERT_EQ(LiveRequests::save(ProjectSelects::key(project), earlier), std::nullopt);
    const QList<Photo> photos{photo("Day 1/Batch1/Card/IMG_1.JPG", "one"), photo("Day 1/Batch1/Selects/IMG_9.JPG", "nine")};

    const auto recorded = send(photos, Choice{false, QStringLiteral("Warm"), QStringLiteral(" Speakers/Stage "), true});
    const QString selects = project.folder + QStringLiteral("/Day 1/Batch1/Selects/");
    EXPECT_EQ(TestFiles::contents(selects + "IMG_1.JPG"), "one");
    EXPECT_EQ(recorded.request.number, 5);
    EXPECT_EQ(recorded.request.name, QStringLiteral("Speakers-Stage"));
    EXPECT_EQ(recorded.request.selects, QStringList({selects + "IMG_1.JPG", selects + "IMG_9.JPG"}));
    EXPECT_EQ(recorded.saveFailure, std::nullopt);
    EXPECT_TRUE(recorded.job.placed) << recorded.job.reason.toStdString();
    EXPECT_EQ(LiveRequests::load(ProjectSelects::key(project)).requests.last(), recorded.request);

    const QString folder = project.folder + QStringLiteral("/Live-Requests/") + LiveRequestNames::folderName(recorded.request.title());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(onlyJob(), QStringList({"collection=Live-Requests/" + recorded.request.title(), "export=1",
                                      "exportFolder=" + folder, "id=" + recorded.request.id, "kind=request",
                                      "preset=Warm", "project=" + ProjectSelects::key(project),
                                      "projectName=Summit", "file=" + selects + "IMG_1.JPG", "file=" + selects + "IMG_9.JPG"}));

    EXPECT_EQ(LiveRequestSend::outcome(2, recorded, true, std::nullopt).text,
              "2 sent to Live-Requests \u203A " + recorded.request.title() + " (ready to edit in Lightroom shortly)");
    const auto back = LiveRequestSend::outcome(2, recorded, false, QStringLiteral("IMG_7.JPG"));
    EXPECT_TRUE(back.good);
    EXPECT_TRUE(back.text.endsWith("(in Lightroom when you open the catalogue); back to IMG_7.JPG")) << back.text.toStdString();
}

TEST_F(LiveRequestSendTest, FinalsKeptApartHoldTheRequestFolders)
{
    project.rawsAndFinals = true;
    const auto recorded = send({photo("RAWS/Day 1/Batch1/Card/IMG_1.JPG", "one")}, Choice{});
    EXPECT_EQ(recorded.request.number, 1);
    EXPECT_TRUE(QFileInfo(project.folder + QStringLiteral("/FINALS/Live Requests/")
                          + LiveRequestNames::folderName(recorded.request.title()))
                    .isDir());
}

TEST_F(LiveRequestSendTest, AddingTheSamePhotosTwiceAddsNothingButWritesTheJobAgain)
{
    const QList<Photo> photos{photo("Day 1/Batch1/Card/IMG_1.JPG", "one")};
    const auto first = send(photos, Choice{false, {}, QStringLiteral("Toast"), false});
    const auto second = send(photos, Choice{true, QStringLiteral("Cool"), {}, false});
    const auto third = send(photos, Choice{true, QStringLiteral("Cool"), {}, false});
    EXPECT_EQ(third.request.id, first.request.id);
    EXPECT_EQ(third.request.photos, first.request.photos);
    EXPECT_EQ(third.request.selects, first.request.selects);
    EXPECT_EQ(third.request.preset, QStringLiteral("Cool"));
    EXPECT_EQ(LiveRequests::load(ProjectSelects::key(project)).requests.size(), 1);
    EXPECT_EQ(QDir(LightroomLink::jobsFolder()).entryList({QStringLiteral("*.job")}, QDir::Files).size(), 3);
}

TEST_F(LiveRequestSendTest, AddingToALastRequestGoneMeanwhileMakesRequestOne)
{
    const QList<Photo> photos{photo("Day 1/Batch1/Card/IMG_1.JPG", "one")};
    send(photos, Choice{false, {}, QStringLiteral("Toast"), false});
    LiveRequests::remove(ProjectSelects::key(project));

    const auto added = send(photos, Choice{true, QStringLiteral("Cool"), QStringLiteral("Cake"), false});
    EXPECT_EQ(added.request.number, 1);
    EXPECT_EQ(added.request.name, QStringLiteral("Cake"));
    EXPECT_EQ(LiveRequests::load(ProjectSelects::key(project)).requests, QList<LiveRequests::Request>{added.request});
}

TEST_F(LiveRequestSendTest, AVanishedPhotoIsACopyFailure)
{
    const Photo gone = photo("Day 1/Batch1/Card/IMG_1.JPG", "one");
    const LiveRequestSend::Planned planned = LiveRequestSend::plan({gone}, project);
    QFile::remove(gone.url());
    const QStringList failures = LiveRequestSend::copy(planned, project);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(LiveRequestSend::failureMessage(failures), QStringLiteral("Not sent: 1 file couldn't be copied to Selects"));

    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(QStringLiteral("IMG_%1.JPG: gone").arg(i));
    EXPECT_EQ(LiveRequestSend::failureMessage(many), QStringLiteral("Not sent: 30 files couldn't be copied to Selects"));
    EXPECT_EQ(SelectsRun::failureDetails(many), many.first(12).join(u'\n'));
}

TEST_F(LiveRequestSendTest, ARecordJobOrFolderThatDidNotReachTheDiskIsNotAnnouncedAsSent)
{
    TestFiles::put(LiveRequests::folder(), "in the way");
    TestFiles::put(LightroomLink::jobsFolder(), "in the way");
    TestFiles::put(project.folder + QStringLiteral("/Live-Requests"), "in the way");
    const auto recorded = send({photo("Day 1/Batch1/Card/IMG_1.JPG", "one")}, Choice{});
    ASSERT_TRUE(recorded.saveFailure.has_value());
    EXPECT_FALSE(recorded.job.placed);
    EXPECT_EQ(recorded.folderFailure, QStringLiteral("Not a directory"));
    const auto outcome = LiveRequestSend::outcome(1, recorded, true, std::nullopt);
    EXPECT_FALSE(outcome.good);
    EXPECT_TRUE(outcome.text.startsWith("The copies are in Selects, but Live-Requests \u203A " + recorded.request.title()
                                        + " wasn't recorded ("))
        << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.contains(" and wasn't handed to Lightroom (")) << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.endsWith(" and has no folder to export to (Not a directory)")) << outcome.text.toStdString();
    EXPECT_FALSE(outcome.text.contains("ready to edit"));

    QFile::remove(LiveRequests::folder());
    QFile::remove(LightroomLink::jobsFolder());
    const auto folderOnly = LiveRequestSend::outcome(1, send({photo("Day 1/Batch1/Card/IMG_2.JPG", "two")}, Choice{}), true,
                                                     std::nullopt);
    EXPECT_FALSE(folderOnly.good);
    EXPECT_TRUE(folderOnly.text.endsWith(" has no folder to export to (Not a directory)")) << folderOnly.text.toStdString();
}

// A name longer than a folder's name may be: the collection keeps it whole, the request's
// folder takes what fits, cut between characters (three-byte "€"s after a one-byte "a").
TEST_F(LiveRequestSendTest, ALongNameGivesAFolderCutBetweenCharacters)
{
    const QString name = u'a' + QString(299, QChar(0x20AC));
    const auto recorded = send({photo("Day 1/Batch1/Card/IMG_1.JPG", "one")}, Choice{false, {}, name, false});
    EXPECT_EQ(recorded.request.name, name);
    const QString folderName = QFileInfo(recorded.folder).fileName();
    EXPECT_EQ(folderName.toUtf8().size(), 253) << "9 bytes of number and time, 1 for the a, 81 three-byte characters";
    EXPECT_TRUE(folderName.endsWith(QString(81, QChar(0x20AC)) )) << folderName.toStdString();
    EXPECT_TRUE(QFileInfo(recorded.folder).isDir()) << recorded.folder.toStdString();
    EXPECT_EQ(recorded.folderFailure, std::nullopt);
    const auto outcome = LiveRequestSend::outcome(1, recorded, true, std::nullopt);
    EXPECT_TRUE(outcome.good);
    EXPECT_TRUE(outcome.text.endsWith("(ready to edit in Lightroom shortly)")) << outcome.text.toStdString();
}

} // namespace
