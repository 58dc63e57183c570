#include "KorveloCore/Selects/LiveRequests.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using LiveRequests::Request;
using LiveRequests::Store;

// Each test its own project path: the cache lives as long as the process.
class LiveRequestsStore : public testing::Test
{
protected:
    void SetUp() override
    {
        project = "/Volumes/Work/" + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(LiveRequests::folder()).removeRecursively();
    }

    static Request request(qint64 number, QStringList photos, std::optional<QString> preset = std::nullopt)
    {
        return {QStringLiteral("A1B2"), number, QDateTime(QDate(2026, 6, 14), QTime(14, 25), Qt::UTC),
                QStringLiteral("Speakers"), preset, photos, {"/s/" + photos.value(0)}};
    }

    QString project;
};

TEST_F(LiveRequestsStore, AProjectWithoutAFileHasNoRequests)
{
    EXPECT_EQ(LiveRequests::load(project), Store());
    EXPECT_TRUE(LiveRequests::sent(project).isEmpty());
    EXPECT_TRUE(LiveRequests::unbatched(project).isEmpty());
}

TEST_F(LiveRequestsStore, FileNamesKeepProjectsOfOneNameApart)
{
    const QString gala = QFileInfo(LiveRequests::file("/Volumes/Work/Gala")).fileName();
    EXPECT_TRUE(QRegularExpression("^Gala [0-9a-f]{12}\\.json$").match(gala).hasMatch()) << gala.toStdString();
    EXPECT_EQ(LiveRequests::file("/Volumes/Work/Gala"), LiveRequests::file("/Volumes/Work/Gala"));
    EXPECT_NE(LiveRequests::file("/Volumes/Work/Gala"), LiveRequests::file("/Volumes/Other/Gala"));
}

TEST_F(LiveRequestsStore, SavedRequestsReadBackFromTheFileWithoutAPresetKeyWhenNone)
{
    Store store{{request(1, {"/p/A.CR3"}), request(2, {"/p/B.CR3"}, "Warm")}, {"/p/A.CR3"}};
    ASSERT_EQ(LiveRequests::save(project, store), std::nullopt);
    const QByteArray written = TestFiles::contents(LiveRequests::file(project));
    EXPECT_EQ(written.count("\"preset\""), 1);
    EXPECT_FALSE(written.contains('\n')) << "compact JSON";
    EXPECT_TRUE(written.contains("\"at\":803139900")) << "seconds since 2001: " << written.toStdString();

    LiveRequests::remove(project); // drops the cache; the file is read again below
    ASSERT_TRUE(TestFiles::contents(LiveRequests::file(project)).isEmpty()) << "remove deletes the file";
    ASSERT_EQ(LiveRequests::save(project, store), std::nullopt);
    const QString copy = project + " again";
    QFile::copy(LiveRequests::file(project), LiveRequests::file(copy));
    EXPECT_EQ(LiveRequests::load(copy), store);
}

TEST_F(LiveRequestsStore, SentAndUnbatchedPhotos)
{
    LiveRequests::save(project, {{request(1, {"/p/A", "/p/B"}), request(2, {"/p/B", "/p/C"})}, {"/p/C"}});
    EXPECT_EQ(LiveRequests::unbatched(project), (QStringList{"/p/A", "/p/B"})) << "once each, at its first place";
    EXPECT_EQ(LiveRequests::sent(project), (QSet<QString>{"/p/A", "/p/B", "/p/C"}));
}

TEST_F(LiveRequestsStore, AStoreThatDoesntReadIsKeptAsideBeforeTheNextSave)
{
    const QList<QByteArray> unreadable = {
        R"({"requests":[]})",
        R"({"requests":[{"id":"x","number":1,"at":"soon","name":"","photos":[],"selects":[]}],"batched":[]})",
        R"({"requests":[{"id":"x","number":1,"at":1e400,"name":"","photos":[],"selects":[]}],"batched":[]})",
        R"({"requests":{},"batched":[]})",
        "not json",
    };
    for (qsizetype index = 0; index < unreadable.size(); ++index) {
        const QString damaged = project + QString::number(index);
        TestFiles::put(LiveRequests::file(damaged), unreadable.at(index));
        EXPECT_EQ(LiveRequests::load(damaged), Store()) << unreadable.at(index).toStdString();
        ASSERT_EQ(LiveRequests::save(damaged, {{request(1, {"/p/A"})}, {}}), std::nullopt);
        const QStringList kept = QDir(LiveRequests::folder())
                                     .entryList({QFileInfo(LiveRequests::file(damaged)).fileName() + ".damaged-*"});
        ASSERT_EQ(kept.size(), 1) << unreadable.at(index).toStdString();
        EXPECT_EQ(TestFiles::contents(LiveRequests::folder() + '/' + kept.first()), unreadable.at(index));
    }
}

TEST_F(LiveRequestsStore, AFailedSaveSaysWhy)
{
    TestFiles::put(LiveRequests::folder(), "a file where the folder should be");
    const std::optional<QString> failure = LiveRequests::save(project, {{request(1, {"/p/A"})}, {}});
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isEmpty());
    QFile::remove(LiveRequests::folder());
}

TEST(LiveRequestTitle, NumberTimeAndName)
{
    ScopedTimeZone zone("Europe/London");
    Request request;
    request.number = 7;
    request.at = QDateTime(QDate(2026, 1, 10), QTime(9, 5), Qt::UTC);
    request.name = "Group shot";
    EXPECT_EQ(request.title(), "07 \u00B7 09:05 Group shot");
    request.number = 123;
    request.name.clear();
    request.at = QDateTime(QDate(2026, 6, 14), QTime(17, 40), Qt::UTC);
    EXPECT_EQ(request.title(), "123 \u00B7 18:40") << "British summer time";
}

} // namespace
