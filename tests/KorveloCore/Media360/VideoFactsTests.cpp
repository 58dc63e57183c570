/*
 * Checks what is read from a video file without showing it: when it was made, its size and length,
 * and the camera's make, model and maker's note, along with the text shown for a length. Each row
 * of the facts table writes its own file, through ffmpeg or as raw bytes, and the facts read back
 * are compared field by field. Unreadable files are expected to give the default facts, not an
 * error.
 */
#include "KorveloCore/Media360/Video.h"

#include "tests/KorveloCore/Media360/OffMainThread.h"
#include "tests/support/MovieBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestVideos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A two-second clip of 64 x 36 with metadata items, written as QuickTime keys.
void taggedClip(const QString &path, const QStringList &metadata)
{
    QStringList arguments = {"-f", "lavfi", "-i", "color=c=gray:s=64x36:r=1:d=2", "-c:v", "libx264", "-preset", "ultrafast"};
    for (const QString &item : metadata)
        arguments += {"-metadata", item};
    TestVideos::ffmpeg(arguments + QStringList{"-movflags", "use_metadata_tags", path});
}

QDateTime utc(const char *text)
{
    // The offset in the text is applied before the change to UTC, so 12:15 at +02:00 and 10:15Z
    // are the same moment.
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

} // namespace

TEST(Video, DurationText)
{
    // Seconds are rounded before they are split: 59.5 becomes 60 and so 1:00, not 0:60. Hours
    // appear from 3600 on, and then the minutes take two digits. Values that aren't finite give an
    // empty text.
    const std::pair<double, const char *> rows[] = {
        {59.5, "1:00"}, {0, "0:00"},          {3725, "1:02:05"}, {3599, "59:59"}, {61, "1:01"},
        {3600, "1:00:00"}, {1.4, "0:01"}, {NAN, ""}, {INFINITY, ""},
    };
    for (const auto &[seconds, text] : rows)
        EXPECT_EQ(Video::durationText(seconds), text) << seconds;
}

TEST(Video, Facts)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        // Writes the row's file at the path it is given; it runs inside the loop, once that path
        // is known.
        std::function<void(const QString &)> make;
        Video::Facts expected;
    };
    // Where metadata compete, the first make in the file wins, and the camera's own creation date
    // wins over creation_time. Text is trimmed, and a model of blanks counts as none.
    const Row rows[] = {
        {"portrait clip turned a quarter",
         [&](const QString &path) {
             // Copying the stream leaves the stored picture at 1920 x 1080 and adds just the turn,
             // so the expected 1080 x 1920 shows that the turn is applied to the size.
             const QString stored = dir.filePath("stored.mp4");
             TestVideos::tracks(stored, {"color=c=gray:s=1920x1080:r=1:d=2"});
             TestVideos::ffmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
         },
         {std::nullopt, 1080, 1920, 2, {}, {}, false}},
        {"make and model trimmed", [](const QString &path) { taggedClip(path, {"com.apple.quicktime.make=  RICOH \t", "com.apple.quicktime.model=\tTHETA Z1 "}); },
         {std::nullopt, 64, 36, 2, "RICOH", "THETA Z1", false}},
        {"the first make wins", [](const QString &path) { taggedClip(path, {"make=First", "com.apple.quicktime.make=Second", "model=  "}); },
         {std::nullopt, 64, 36, 2, "First", {}, false}},
        {"creation time", [](const QString &path) { taggedClip(path, {"creation_time=2024-05-12T10:15:00Z"}); },
         {utc("2024-05-12T10:15:00Z"), 64, 36, 2, {}, {}, false}},
        {"the camera's own date with its zone",
         [](const QString &path) { taggedClip(path, {"creation_time=2020-01-01T00:00:00Z", "com.apple.quicktime.creationdate=2024-05-12T12:15:00+02:00"}); },
         {utc("2024-05-12T10:15:00Z"), 64, 36, 2, {}, {}, false}},
        {"maker's note",
         [](const QString &path) {
             taggedClip(path, {});
             // Added after the clip has been written, with no make or model, so the flag can come
             // from the note alone.
             MovieBoxes::addUserData(path, "RMKN", QByteArray(16, 'r'));
         },
         {std::nullopt, 64, 36, 2, {}, {}, true}},
        {"zero-length file", [](const QString &path) { TestFiles::put(path, {}); }, {}},
        {"not a video", [](const QString &path) { TestFiles::put(path, "just text"); }, {}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh name for each row keeps one row's file from standing in for another's.
        const QString path = dir.filePath(QStringLiteral("clip%1.mp4").arg(n++));
        row.make(path);
        const Video::Facts facts = offMainThread([&] { return Video::facts(path); });
        EXPECT_EQ(facts.created, row.expected.created);
        EXPECT_EQ(std::pair(facts.width, facts.height), std::pair(row.expected.width, row.expected.height));
        // Containers keep lengths in their own time units, so a small difference is allowed.
        EXPECT_NEAR(facts.seconds, row.expected.seconds, 0.05);
        EXPECT_EQ(facts.make, row.expected.make);
        EXPECT_EQ(facts.model, row.expected.model);
        EXPECT_EQ(facts.theta, row.expected.theta);
    }
}
