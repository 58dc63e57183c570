/*
 * Checks a single backup job as a value: how it is built, turned into JSON and back, compared and
 * classified. Decoding cases are tables of small JSON texts run through BackupJob::fromJson, where
 * an empty optional means the text was refused. The drive test swaps the shared mount list for a
 * fake one while it builds a job, then restores the real one.
 */
#include "KorveloCore/Ingest/Backup/BackupJob.h"

#include "tests/KorveloCore/Ingest/BackupTestPrinting.h"

#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Upper case and without braces, the form toJson writes. The lower-case row below is derived from
// it.
const char *const validId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

} // namespace

TEST(BackupJob, JsonRoundTripKeepsEveryFieldAndLeavesOutAbsentOnes)
{
    // The size needs more than 32 bits, so a decoder that cut it to an int would break the
    // equality.
    BackupJob full(QStringLiteral("/a/b.cr3"), QStringLiteral("/Volumes/B/b.cr3"),
                   QString(64, QLatin1Char('a')), QStringLiteral("RUN|2"), 123456789012LL);
    EXPECT_EQ(BackupJob::fromJson(full.toJson()), full);

    const BackupJob bare(QStringLiteral("/a/b.xmp"), QStringLiteral("/c/b.xmp"));
    const QJsonObject json = bare.toJson();
    // An absent hash or group leaves out its key instead of writing null. The decoder takes both
    // forms, as the "null hash and group" row below shows.
    EXPECT_FALSE(json.contains(QLatin1String("hash")));
    EXPECT_FALSE(json.contains(QLatin1String("group")));
    EXPECT_EQ(json.value(QLatin1String("size")).toInteger(), 0);
    // QUuid prints lower-case digits, so the expected text has to be raised to upper case first.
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
    // A QByteArray, because the rows join it to string literals with + and two plain char pointers
    // cannot be added.
    const QByteArray id = validId;
    // The largest size is 2^53, the end of the range in which a double holds every whole number.
    // Each refused row spoils one field of the complete one, so a failure points at that field.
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
        // Text that does not parse becomes an empty object and is refused for its missing id, so a
        // new refusing row must be valid JSON to test its own field.
        EXPECT_EQ(BackupJob::fromJson(QJsonDocument::fromJson(row.json).object()).has_value(), row.decodes);
    }
}

// The drive a job is made for travels in its journal line, so the job still knows it when
// the settings that remembered the drive are gone. A damaged drive never loses the job.
TEST(BackupJob, AJobKeepsTheDriveItWasMadeForInItsLine)
{
    QTemporaryDir dir;
    // canonicalFilePath returns an empty string for a path that does not exist, so it is asked
    // about the temporary folder and the uncreated rest is appended.
    const QString drive = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/srv/backup");
    // Both mounts contain the target, "/" as well as the drive. The job is expected to pick the
    // deeper one.
    Volumes::shared().setFakeMounts({fakeMount(QStringLiteral("/"), QStringLiteral("ext4")),
                                     fakeMount(drive, QStringLiteral("exfat"))});
    const BackupJob made(QStringLiteral("/s/a.jpg"), drive + QStringLiteral("/Jobs/a.jpg"));
    // With the fake drive gone again, the checks below can only pass if the job stored its drive
    // when it was built and decoding takes it from the JSON.
    Volumes::shared().useRealMounts();
    EXPECT_EQ(made.drive, (Drive{drive, false, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(BackupJob::fromJson(made.toJson()), made);

    struct Row
    {
        const char *name;
        QByteArray drive;
        // Empty means that the job decodes but has no drive, not that the line is refused.
        std::optional<Drive> decoded;
    };
    const Drive named{QStringLiteral("/media/B"), false, QStringLiteral("1234-ABCD"), QStringLiteral("B")};
    // Each fragment starts with its own comma because it is spliced in after the size: the "null"
    // row ends as "size":5,"drive":null}.
    const Row rows[] = {
        {"none (an older line)", "", std::nullopt},
        {"null", R"(,"drive":null)", std::nullopt},
        {"a text", R"(,"drive":"/media/B")", std::nullopt},
        {"a relative mount point", R"(,"drive":{"mountPoint":"media/B"})", std::nullopt},
        {"mount point only", R"(,"drive":{"mountPoint":"/media/B"})", Drive{QStringLiteral("/media/B"), false, std::nullopt, std::nullopt, std::nullopt}},
        {"with UUID and label", R"(,"drive":{"mountPoint":"/media/B","uuid":"1234-ABCD","label":"B"})", named},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray json = R"({"id":")" + QByteArray(validId) + R"(","source":"/s","target":"/t","size":5)" + row.drive + "}";
        const std::optional<BackupJob> job = BackupJob::fromJson(QJsonDocument::fromJson(json).object());
        ASSERT_TRUE(job);
        EXPECT_EQ(job->drive, row.decoded);
        if (row.decoded) {
            EXPECT_EQ(BackupJob::fromJson(job->toJson()), job);
        }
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
    // Without a hash the size decides: 4,999,999 bytes is a change, 5,000,000 is a photo job, and
    // 0 counts as a change. With a hash even 10 bytes make a photo job. isMirror looks at the hash
    // alone.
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
    // Source and target are the same, so this holds only because equality includes the id. A copy
    // keeps the id and stays equal.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, BackupJob(a));
}
