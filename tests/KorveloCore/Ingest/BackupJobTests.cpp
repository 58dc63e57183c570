#include "KorveloCore/Ingest/BackupJob.h"

#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

const char *const validId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

} // namespace

TEST(BackupJob, JsonRoundTripKeepsEveryFieldAndLeavesOutAbsentOnes)
{
    BackupJob full(QStringLiteral("/a/b.cr3"), QStringLiteral("/Volumes/B/b.cr3"),
                   QString(64, QLatin1Char('a')), QStringLiteral("RUN|2"), 123456789012LL);
    EXPECT_EQ(BackupJob::fromJson(full.toJson()), full);

    const BackupJob bare(QStringLiteral("/a/b.xmp"), QStringLiteral("/c/b.xmp"));
    const QJsonObject json = bare.toJson();
    EXPECT_FALSE(json.contains(QLatin1String("hash")));
    EXPECT_FALSE(json.contains(QLatin1String("group")));
    EXPECT_EQ(json.value(QLatin1String("size")).toInteger(), 0);
    EXPECT_EQ(json.value(QLatin1String("id")).toString(), bare.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(BackupJob::fromJson(json), bare);
}

TEST(BackupJob, DecodingRequiresIdSourceTargetAndWholeSize)
{
    struct Row
    {
        const char *name;
        QByteArray json;
        bool decodes;
    };
    const QByteArray id = validId;
    const Row rows[] = {
        {"complete", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":5})", true},
        {"lower-case id", R"({"id":")" + id.toLower() + R"(","source":"/s","target":"/t","size":5})", true},
        {"null hash and group", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":5,"hash":null,"group":null})", true},
        {"largest size", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":9007199254740992})", true},
        {"missing id", R"({"source":"/s","target":"/t","size":5})", false},
        {"id not a UUID", R"({"id":"job-1","source":"/s","target":"/t","size":5})", false},
        {"missing source", R"({"id":")" + id + R"(","target":"/t","size":5})", false},
        {"missing target", R"({"id":")" + id + R"(","source":"/s","size":5})", false},
        {"missing size", R"({"id":")" + id + R"(","source":"/s","target":"/t"})", false},
        {"fractional size", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":1.5})", false},
        {"size as text", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":"5"})", false},
        {"hash not a text", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":5,"hash":7})", false},
        {"group not a text", R"({"id":")" + id + R"(","source":"/s","target":"/t","size":5,"group":[]})", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackupJob::fromJson(QJsonDocument::fromJson(row.json).object()).has_value(), row.decodes);
    }
}

TEST(BackupJob, PhotoAndChangeJobsSplitAtFiveMillionBytes)
{
    struct Row
    {
        const char *name;
        bool hashed;
        qint64 size;
        bool change;
    };
    const Row rows[] = {
        {"small sidecar", false, 4'999'999, true},
        {"large mirrored file", false, 5'000'000, false},
        {"small hashed photo", true, 10, false},
        {"unknown size", false, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BackupJob job(QStringLiteral("/s"), QStringLiteral("/t"), std::nullopt, std::nullopt, row.size);
        if (row.hashed)
            job.hash = QString(64, QLatin1Char('0'));
        EXPECT_EQ(job.isChange(), row.change);
        EXPECT_EQ(job.isPhoto(), !row.change);
        EXPECT_EQ(job.isMirror(), !row.hashed);
    }
}

TEST(BackupJob, EveryJobGetsItsOwnId)
{
    const BackupJob a(QStringLiteral("/s"), QStringLiteral("/t"));
    const BackupJob b(QStringLiteral("/s"), QStringLiteral("/t"));
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, BackupJob(a));
}
