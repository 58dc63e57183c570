/*
 * Checks the facts that VideoProject::ClipInfo::read takes from a video file, and how they are
 * kept as JSON. Clips are made by ffmpeg in a temporary folder with known settings, read back and
 * compared field by field, while a camera sample is compared with what ffprobe reports. Files that
 * are damaged, empty or missing must give an empty optional instead of partly filled facts. The
 * last test needs no clip: it sends hand-built values through toJson and fromJson.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/TestVideos.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A two-second 320 × 240 test picture at `rate` with a second of sine tone, in the
// container the name's extension gives, with the output options of the case.
void makeClip(const QString &path, const QString &rate, const QStringList &options)
{
    // Options placed after both inputs act on the output, which lets a case pass "-map 1" to keep
    // just the sine, the second input. The path must come last.
    TestVideos::ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=s=320x240:d=2:r=" + rate, "-f", "lavfi", "-i", "sine=d=2"}
                       + options + QStringList{"-shortest", path});
}

// The day is the one in the creation times written below, so a case need give just the time.
QDateTime utc(int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

TEST(ClipInfo, generatedClipsGiveTheirFacts)
{
    QTemporaryDir dir;
    // testsrc makes RGB pictures; without yuv420p, x264 would keep full colour resolution instead
    // of the usual 4:2:0.
    const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    const QStringList recorded{"-metadata", "creation_time=2024-05-01T08:17:42Z"};
    // The values of facts follow the field order of ClipInfo: file, seconds, fps, width, height,
    // codec, timecode, recorded, model, trueStart. Drop-frame timecode skips labels ;00 and ;01 at
    // each minute except every tenth, so 00:10:00;00 exists while minute one starts at
    // 00:01:00;02. The ProRes date 10:17:42+0200 is 08:17:42 UTC. Sound alone has a length but
    // zero rate and size and an empty codec.
    const struct
    {
        const char *name;
        const char *file;
        const char *rate;
        QStringList options;
        VideoProject::ClipInfo facts;
    } cases[] = {
        {"an hour of timecode at 25", "tc25.mov", "25", h264 + recorded + QStringList{"-timecode", "01:00:00:00"},
         {"tc25.mov", 2, 25, 320, 240, "H.264", "01:00:00:00", utc(8, 17, 42), {}, {}}},
        {"ten drop-frame minutes", "df10.mov", "30000/1001", h264 + QStringList{"-timecode", "00:10:00;00"},
         {"df10.mov", 2, 30000.0 / 1001, 320, 240, "H.264", "00:10:00;00", {}, {}, {}}},
        {"a minute of drop frames", "df1.mov", "30000/1001", h264 + QStringList{"-timecode", "00:01:00;02"},
         {"df1.mov", 2, 30000.0 / 1001, 320, 240, "H.264", "00:01:00;02", {}, {}, {}}},
        {"ProRes with QuickTime's own date and model", "prores.mov", "25",
         QStringList{"-c:v", "prores_ks", "-profile:v", "2", "-c:a", "pcm_s16le", "-movflags", "use_metadata_tags", "-metadata",
                     "com.apple.quicktime.creationdate=2024-05-01T10:17:42+0200", "-metadata",
                     "com.apple.quicktime.model=ILCE-7SM3"},
         {"prores.mov", 2, 25, 320, 240, "ProRes 422", {}, utc(8, 17, 42), "ILCE-7SM3", {}}},
        {"an MXF with timecode", "clip.mxf", "25",
         QStringList{"-c:v", "mpeg2video", "-c:a", "pcm_s16le", "-ar", "48000", "-timecode", "10:00:00:00"} + recorded,
         // MXF keeps only when the file was last written: no recording time.
         {"clip.mxf", 2, 25, 320, 240, "mpeg2video", "10:00:00:00", {}, {}, {}}},
        {"audio only", "sound.mp4", "25", QStringList{"-map", "1", "-c:a", "aac"} + recorded,
         {"sound.mp4", 2, 0, 0, 0, "", {}, utc(8, 17, 42), {}, {}}},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.file);
        makeClip(path, c.rate, c.options);
        const std::optional<VideoProject::ClipInfo> info = VideoProject::ClipInfo::read(path);
        ASSERT_TRUE(info) << c.name;
        // Sound is stored in whole AAC frames of 1024 samples, so a container's length can differ
        // a little from two seconds.
        EXPECT_NEAR(info->seconds, c.facts.seconds, 0.1) << c.name;
        // Tight enough to tell 30000/1001 from a rounded 29.97, which is about 0.00003 lower.
        EXPECT_NEAR(info->fps, c.facts.fps, 1e-6) << c.name;
        EXPECT_EQ(info->width, c.facts.width) << c.name;
        EXPECT_EQ(info->height, c.facts.height) << c.name;
        EXPECT_EQ(info->codec, c.facts.codec) << c.name;
        EXPECT_EQ(info->timecode, c.facts.timecode) << c.name;
        // QDateTime compares instants, so a time read with an offset still equals the same moment
        // in UTC.
        EXPECT_EQ(info->recorded, c.facts.recorded) << c.name;
        EXPECT_EQ(info->model, c.facts.model) << c.name;
        EXPECT_EQ(info->file, c.facts.file) << c.name;
        EXPECT_EQ(info->length(), "0:02") << c.name;
        // Reading a file leaves trueStart empty even when a recording time was found.
        EXPECT_FALSE(info->trueStart) << c.name;
    }
}

TEST(ClipInfo, aCameraSampleGivesWhatFfprobeReads)
{
    const QString movie = ImageFiles::sample(QStringLiteral("QuickTime.mov"));
    QProcess probe;
    // Capital V leaves out attached pictures such as cover art, so the first stream listed is the
    // real video.
    probe.start("ffprobe", {"-v", "quiet", "-of", "json", "-show_format", "-show_streams", "-select_streams", "V:0", movie});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QJsonObject told = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    const QJsonObject stream = told["streams"].toArray().first().toObject();
    // ffprobe writes the rate as a fraction such as 30000/1001, hence the division of the two
    // parts below.
    const QStringList rate = stream["avg_frame_rate"].toString().split('/');

    const std::optional<VideoProject::ClipInfo> info = VideoProject::ClipInfo::read(movie);
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->seconds, told["format"]["duration"].toString().toDouble());
    EXPECT_DOUBLE_EQ(info->fps, rate[0].toDouble() / rate[1].toDouble());
    EXPECT_EQ(info->width, stream["width"].toInt());
    EXPECT_EQ(info->height, stream["height"].toInt());
    // This sample's codec is expected as the raw four-character tag, unlike the readable "H.264"
    // of the made clips.
    EXPECT_EQ(info->codec, stream["codec_tag_string"].toString());
    EXPECT_EQ(info->recorded, QDateTime::fromString(told["format"]["tags"]["creation_time"].toString(), Qt::ISODateWithMs));
    EXPECT_FALSE(info->timecode);
    EXPECT_FALSE(info->model);
}

TEST(ClipInfo, aClipWithoutALengthHasNoFacts)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.mp4");
    // Without the faststart flag ffmpeg writes an MP4's index after the media data, so the first
    // half of the file has pictures but no index.
    makeClip(whole, "25", {"-c:v", "libx264", "-c:a", "aac"});
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut short before its index", bytes.left(bytes.size() / 2)},
        {"empty", {}},
        {"not a clip", "plain text, not a clip"},
    };
    for (const auto &c : cases) {
        // The case's name also serves as the file name, which keeps the three files apart.
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".mp4");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out what QFile still buffers, so read sees the full content.
        file.close();
        EXPECT_FALSE(VideoProject::ClipInfo::read(path)) << c.name;
    }
    EXPECT_FALSE(VideoProject::ClipInfo::read(dir.filePath("missing.mp4")));
}

TEST(ClipInfo, oddRatesAreReadAsTheyAre)
{
    QTemporaryDir dir;
    // "1/2" is one frame every two seconds, 0.5 fps, and "1000" a frame each millisecond.
    for (const char *rate : {"1/2", "1000"}) {
        // The slash is taken out because it would name a subfolder: "1/2" becomes r12.mp4.
        const QString path = dir.filePath(QStringLiteral("r%1.mp4").arg(QString::fromLatin1(rate).remove('/')));
        TestVideos::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=red:s=64x64:d=4:r=%1").arg(rate), "-c:v", "libx264", path});
        const std::optional<VideoProject::ClipInfo> info = VideoProject::ClipInfo::read(path);
        ASSERT_TRUE(info) << rate;
        const QStringList parts = QString::fromLatin1(rate).split('/');
        // A rate without a slash splits into one part and is divided by 1.
        EXPECT_NEAR(info->fps, parts[0].toDouble() / (parts.size() > 1 ? parts[1].toDouble() : 1), 1e-6) << rate;
    }
}

TEST(ClipInfo, factsSurviveTheirJson)
{
    // Each field is set, and the 480 ms in the last one show that fractions of a second survive
    // the JSON.
    VideoProject::ClipInfo full{"A & B.MP4", 75.4, 29.97, 3840, 2160, "HEVC", "00:10:00;00", utc(8, 17, 42), "FX6",
                                utc(8, 17, 43).addMSecs(480)};
    const VideoProject::ClipInfo bare{"C0002.MP4", 1.5, 0, 0, 0, "", {}, {}, {}, {}};
    for (const VideoProject::ClipInfo &info : {full, bare}) {
        const QByteArray json = QJsonDocument(info.toJson()).toJson();
        // fromJson gives an optional, and an empty one never equals a value, so a refused object
        // fails here too.
        EXPECT_EQ(VideoProject::ClipInfo::fromJson(QJsonDocument::fromJson(json).object()), info) << json.toStdString();
    }
    EXPECT_FALSE(QJsonDocument(bare.toJson()).toJson().contains("null")) << "absent facts are left out";
    QJsonObject missing = full.toJson();
    // The length is required: without it the whole object is refused, not read with 0 seconds.
    missing.remove("seconds");
    EXPECT_FALSE(VideoProject::ClipInfo::fromJson(missing));
    QJsonObject wrong = full.toJson();
    // A value of the wrong type is refused as well, where a plain toInt would quietly turn "wide"
    // into 0.
    wrong["width"] = "wide";
    EXPECT_FALSE(VideoProject::ClipInfo::fromJson(wrong));
}
