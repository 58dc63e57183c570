/*
 * Checks the texts VideoProject builds from clip facts: an MHL hash list, an FCPXML timeline and
 * an HTML card report, as well as the JSON form of a roll record. Small builders make clips and
 * rolls with fixed facts, and each test hands them to one of these functions and compares the text
 * that comes back. Exact substrings pin down layout and escaping, while parsing the XML again
 * checks structure and, for the timeline, where each clip lands. Run times are in UTC and clip
 * times in local time, so the expected values do not depend on the machine's zone.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/Ingest/Cards/VideoProject_RollRecord.h"

#include "tests/support/TestVideos.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <limits>

using VideoProject::ClipInfo;
using VideoProject::RollRecord;

namespace {

const QDateTime finished(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);

// The child elements' names and texts of every element called `parent`, in order.
QList<QList<std::pair<QString, QString>>> childrenOf(const QString &xml, const QString &parent)
{
    // Once a parent is found, the inner loop eats its children up to its end tag, so the outer
    // loop goes on behind it. readElementText() raises an error on a child that has elements of
    // its own; the check at the end reports that, as well as broken XML.
    QList<QList<std::pair<QString, QString>>> found;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != parent)
            continue;
        QList<std::pair<QString, QString>> children;
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            children.append({name, reader.readElementText()});
        }
        found.append(children);
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return found;
}

// Leaves the verdict to xmllint, which must be on the PATH: if it cannot be started, execute()
// returns a negative number and the text counts as malformed.
bool wellFormed(const QString &xml)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("list.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml.toUtf8());
    file.close();
    return QProcess::execute("xmllint", {"--noout", file.fileName()}) == 0;
}

ClipInfo clip(const QString &file, double seconds, double fps, int width, std::optional<QDateTime> start)
{
    ClipInfo info;
    info.file = file;
    info.seconds = seconds;
    info.fps = fps;
    info.width = width;
    // Whole-number 16:9, so 3840 gives 2160 and 1920 gives 1080; a width of 0 gives 0, which
    // stands for an unknown size in the card report test.
    info.height = width * 9 / 16;
    info.codec = "H.264";
    info.recorded = start;
    return info;
}

RollRecord roll(const QString &name, const QString &letter, const QMap<QString, ClipInfo> &clips)
{
    // The folder is relative to the project root, for example "Video/2024-05-01/Ann/A-Cam
    // (FX6)/A001"; the timeline test expects it between the root and the clip's key in a file URL.
    return RollRecord{name, "2024-05-01", "Ann", "FX6", letter, "Video/2024-05-01/Ann/" + letter + "-Cam (FX6)/" + name, clips, {}};
}

QDateTime local(int hour, int minute, int second, int milliseconds = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, milliseconds), Qt::LocalTime);
}

// Seconds of "n/ds" text.
double seconds(const QString &time)
{
    // Drops the closing "s" first: "300300/30000s" gives 10.01, and a whole number such as "0s"
    // has no slash and is read as it is.
    const QStringList parts = time.chopped(1).split('/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : time.chopped(1).toDouble();
}

} // namespace

TEST(VideoReports, aHashListIsValidMhlOfEveryFileOfSomeSize)
{
    // The digests cover padding (255 becomes 00000000000000ff) and the full unsigned range, which
    // a signed conversion would spoil. "a.MP4" and "A.MP4" show that names are sorted by case,
    // capitals first, and the empty file must not be listed.
    const QList<VideoProject::HashedFile> files{
        {"B.MP4", 10, finished.addDays(-1), 255},
        {"a.MP4", 20, finished.addDays(-1), std::numeric_limits<std::uint64_t>::max()},
        {"A.MP4", 30, finished.addDays(-1), 1},
        {"EMPTY.XML", 0, finished.addDays(-1), 0},
        {"Q&A <1> \"x\".MP4", 40, finished.addDays(-1), 2},
    };
    const QString text = VideoProject::mhl("A001", files, finished.addSecs(-600), finished, "Korvelo 1.0 & <co>");
    EXPECT_TRUE(wellFormed(text)) << text.toStdString();

    const auto creator = childrenOf(text, "creatorinfo");
    ASSERT_EQ(creator.size(), 1);
    // Without USER in the environment the expected name falls back to the one found, so the
    // comparison cannot fail on it; the check for an empty name below still holds.
    const QList<std::pair<QString, QString>> expectedCreator{{"username", qEnvironmentVariable("USER", creator[0][0].second)},
                                                             {"hostname", QSysInfo::machineHostName()},
                                                             {"tool", "Korvelo 1.0 & <co>"},
                                                             {"startdate", "2024-05-01T08:20:00Z"},
                                                             {"finishdate", "2024-05-01T08:30:00Z"}};
    EXPECT_EQ(creator[0], expectedCreator);
    EXPECT_FALSE(creator[0][0].second.isEmpty());

    QStringList order;
    for (const auto &hash : childrenOf(text, "hash")) {
        // Must stop the test here, as the lines below index up to the fifth child.
        ASSERT_EQ(hash.size(), 5);
        order.append(hash[0].second);
        EXPECT_GT(hash[1].second.toLongLong(), 0) << "sizes are positive";
        EXPECT_EQ(hash[3].first, "xxhash64be");
        EXPECT_EQ(hash[4], (std::pair<QString, QString>("hashdate", "2024-05-01T08:30:00Z")));
    }
    EXPECT_EQ(order, QStringList({"A.MP4", "B.MP4", "Q&A <1> \"x\".MP4", "a.MP4"}));
    EXPECT_TRUE(text.contains("  <hash>\n    <file>B.MP4</file>\n    <size>10</size>\n"
                              "    <lastmodificationdate>2024-04-30T08:30:00Z</lastmodificationdate>\n"
                              "    <xxhash64be>00000000000000ff</xxhash64be>\n    <hashdate>2024-05-01T08:30:00Z</hashdate>\n  </hash>\n"));
    EXPECT_TRUE(text.contains("<xxhash64be>ffffffffffffffff</xxhash64be>"));
    EXPECT_TRUE(text.contains("<file>Q&amp;A &lt;1&gt; \"x\".MP4</file>"));
    // The name passed as the first argument must not leak into the list.
    EXPECT_FALSE(text.contains("A001"));
}

TEST(VideoReports, anEmptyHashListHasItsCreatorOnly)
{
    const QString text = VideoProject::mhl("A001", {}, finished, finished, "Korvelo");
    EXPECT_TRUE(wellFormed(text));
    EXPECT_TRUE(childrenOf(text, "hash").isEmpty());
    EXPECT_TRUE(text.endsWith("  </creatorinfo>\n</hashlist>\n"));
}

TEST(VideoReports, everyTimelineClipSitsAtItsTrueTimeOfDay)
{
    ClipInfo early = clip("C0001.MP4", 10, 29.97, 3840, local(10, 17, 42));
    // Moves the clip by 1.48 s but keeps it in the minute 10:17, so the timeline's start is the
    // same by either clock.
    early.trueStart = local(10, 17, 43, 480); // the true clock wins over the camera's
    const QMap<QString, ClipInfo> a{{"CLIP/C0001.MP4", early}, {"CLIP/C0002.MP4", clip("C0002.MP4", 60, 29.97, 3840, local(10, 30, 0))}};
    const QMap<QString, ClipInfo> c{{"Q&A <1> \"x\" >.MP4", clip("Q&A <1> \"x\" >.MP4", 5, 25, 1920, local(11, 0, 0))},
                                    {"undated.MP4", clip("undated.MP4", 5, 25, 1920, std::nullopt)}};
    // Rolls are given out of letter order, and one has no clips: formats and lanes must follow the
    // letters, so the 3840 wide format of roll A comes first as f1.
    const QList<RollRecord> rolls{roll("C001", "C", c), roll("A001", "A", a), roll("AA001", "AA", {})};
    const std::optional<QString> text = VideoProject::fcpxml("Day & <1>", rolls, "/srv/Summit");
    ASSERT_TRUE(text);
    EXPECT_TRUE(wellFormed(*text)) << text->toStdString();

    // 29.97 is the common rate; every time is a whole number of its frames.
    EXPECT_TRUE(text->contains("<format id=\"seq\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"));
    EXPECT_TRUE(text->contains("\n    <format id=\"f1\" frameDuration=\"1001/30000s\" width=\"3840\" height=\"2160\"/>\n"
                               "    <format id=\"f2\" frameDuration=\"1/25s\" width=\"1920\" height=\"1080\"/>\n"));
    EXPECT_EQ(text->count("<format "), 3) << "clips alike share a format";
    // 10:17:00 is 37020 s, or 1109490.51 frames of 1001/30000 s. Rounded to 1109491 frames that is
    // 1110600491/30000s, about 16 ms past the minute.
    EXPECT_TRUE(text->contains("tcStart=\"" + QString::number(std::llround(37020.0 * 30000 / 1001) * 1001) + "/30000s\""))
        << "T0 is the earliest start's minute";
    // 10 s are 299.7 frames, rounded to 300, and 300 × 1001 = 300300.
    EXPECT_TRUE(text->contains("name=\"C0001.MP4\" start=\"0s\" duration=\"300300/30000s\""));
    EXPECT_TRUE(text->contains("<event name=\"Day &amp; &lt;1> in sync\">"));
    EXPECT_TRUE(text->contains("name=\"C001 Q&amp;A &lt;1> &quot;x&quot; >.MP4\""));
    // Two escapings in turn: spaces, angle brackets and quotes are percent-encoded for the URL,
    // while the ampersand is legal there and is then escaped for XML.
    EXPECT_TRUE(text->contains("src=\"file:///srv/Summit/Video/2024-05-01/Ann/C-Cam%20(FX6)/C001/Q&amp;A%20%3C1%3E%20%22x%22%20%3E.MP4\""));
    EXPECT_TRUE(text->contains("\n              <asset-clip ref=\"a1\""));
    EXPECT_TRUE(text->contains("\n    <asset id=\"a1\""));

    // FCPXML's timing: a sequence counts from tcStart, a gap places its children from its
    // own start, so a clip sits at gap offset + (clip offset − gap start).
    QXmlStreamReader reader(*text);
    // Both keep the values of the last gap read. A gap's start tag comes before the clips nested
    // in it, so they are set by the time a clip needs them.
    double gapOffset = 0;
    double gapStart = 0;
    QMap<QString, std::pair<double, int>> placed; // clip name → time of day, lane
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == u"gap") {
            gapOffset = seconds(attributes.value("offset").toString());
            gapStart = seconds(attributes.value("start").toString());
        } else if (reader.name() == u"asset-clip") {
            const double offset = seconds(attributes.value("offset").toString());
            placed.insert(attributes.value("name").toString(), {gapOffset + offset - gapStart, attributes.value("lane").toInt()});
            // Rounding first removes the error of dividing to a double and multiplying back; a
            // whole number of frames is then a multiple of 1001.
            EXPECT_EQ(qint64(std::round(offset * 30000)) % 1001, 0) << "whole frames";
        }
    }
    const double frame = 1001.0 / 30000;
    // Lanes count the rolls in use, not places in the alphabet: with no roll B, C gets lane 2.
    const QMap<QString, std::pair<double, int>> expected{
        {"A001 C0001.MP4", {10 * 3600 + 17 * 60 + 43.48, 1}},
        {"A001 C0002.MP4", {10 * 3600 + 30 * 60, 1}},
        {"C001 Q&A <1> \"x\" >.MP4", {11 * 3600, 2}},
    };
    // Stops on a mismatch, since placed[] below would otherwise insert zeros for a missing clip.
    ASSERT_EQ(placed.keys(), expected.keys()) << "an undated clip is left out";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Snapping to the nearest frame moves a clip by half a frame at most: 10:17:43.48 is
        // 37063.48 s and lands on frame 1110794, at 37063.493 s.
        EXPECT_NEAR(placed[it.key()].first, it->first, frame / 2) << it.key().toStdString();
        EXPECT_EQ(placed[it.key()].second, it->second) << it.key().toStdString();
    }
}

TEST(VideoReports, lanesRunByLetterShortestFirst)
{
    // Both the list order and the start times run AA, B, A, the reverse of the expected lanes, so
    // neither can produce them by chance.
    const QList<RollRecord> rolls{roll("AA001", "AA", {{"x", clip("x", 1, 25, 1920, local(9, 0, 0))}}),
                                  roll("B001", "B", {{"y", clip("y", 1, 25, 1920, local(9, 0, 1))}}),
                                  roll("A001", "A", {{"z", clip("z", 1, 25, 1920, local(9, 0, 2))}})};
    const QString text = *VideoProject::fcpxml("Day", rolls, "/r");
    // The starts are one second, or 25 frames, apart: lane 3 begins at 9 × 3600 × 25 = 810000,
    // lane 2 at 810025 and lane 1 at 810050. The fraction is expected unreduced.
    for (const auto &[name, lane] : {std::pair{"AA001 x", 3}, {"B001 y", 2}, {"A001 z", 1}})
        EXPECT_TRUE(text.contains(QStringLiteral("lane=\"%1\" offset=\"%2/25s\" name=\"%3\"").arg(lane).arg(9 * 3600 * 25 + (3 - lane) * 25).arg(name)))
            << name;
}

TEST(VideoReports, aDayWithoutStartsHasNoTimeline)
{
    EXPECT_FALSE(VideoProject::fcpxml("Day", {roll("A001", "A", {{"x", clip("x", 1, 25, 1920, std::nullopt)}})}, "/r"));
    EXPECT_FALSE(VideoProject::fcpxml("Day", {}, "/r"));
}

TEST(VideoReports, aCardReportShowsItsFactsAndClips)
{
    ClipInfo plain = clip("C0001.MP4", 75.4, 29.97, 3840, local(10, 17, 42));
    plain.timecode = "10:17:42;00<";
    // Covers the blanks and the long form: no start, rate or size leaves those cells empty, and
    // 3725 s reads 1:02:05, where 75.4 s reads 1:15.
    ClipInfo still = clip("a&b.MP4", 3725, 0, 0, std::nullopt);
    still.codec = "<raw>";
    const QString withoutTrueTimes = VideoProject::report("Card A & B <1>", {{"Camera", "FX6 & <co>"}}, {plain, still});
    EXPECT_EQ(withoutTrueTimes,
              "<!doctype html><meta charset=utf-8><title>Card A &amp; B &lt;1></title><style>body{font:14px "
              "-apple-system,sans-serif;margin:32px;color:#222}table{border-collapse:collapse;margin-top:12px}td,th{padding:4px "
              "10px;border-bottom:1px solid #ddd;text-align:left}th{color:#666;font-weight:600}</style><h1>Card A &amp; B "
              "&lt;1></h1><table><tr><th>Camera</th><td>FX6 &amp; &lt;co></td></tr></table><h2>Clips (2)</h2><table><tr>"
              "<th>Clip</th><th>Recorded (camera)</th><th>Length</th><th>Timecode</th><th>Frame rate</th><th>Size</th>"
              "<th>Codec</th></tr><tr><td>C0001.MP4</td><td>1 May 2024 10:17:42</td><td>1:15</td><td>10:17:42;00&lt;</td>"
              "<td>30</td><td>3840\u00d72160</td><td>H.264</td></tr><tr><td>a&amp;b.MP4</td><td></td><td>1:02:05</td><td></td>"
              "<td></td><td></td><td>&lt;raw></td></tr></table>");

    // One clip with a true time is enough to add the column; the other clip then gets an empty
    // cell in it.
    plain.trueStart = local(10, 17, 43, 480);
    const QString withTrueTimes = VideoProject::report("Card", {}, {plain, still});
    EXPECT_TRUE(withTrueTimes.contains("<th>Recorded (camera)</th><th>True time</th><th>Length</th>"));
    EXPECT_TRUE(withTrueTimes.contains("<td>1 May 2024 10:17:42</td><td>10:17:43.48</td><td>1:15</td>"));
    EXPECT_TRUE(withTrueTimes.contains("<td>a&amp;b.MP4</td><td></td><td></td><td>1:02:05</td>"));
    // Two clips of eight columns each; the facts are empty here and add no cells.
    EXPECT_EQ(withTrueTimes.count("<td>"), 16);

    const QString noClips = VideoProject::report("Card", {{"Day", "1 May"}}, {});
    EXPECT_TRUE(noClips.endsWith("<tr><th>Day</th><td>1 May</td></tr></table>"));
    EXPECT_FALSE(noClips.contains("<h2>"));
}

TEST(VideoReports, aClipsTimecodeTagHoldingMarkupStaysTextInTheCardReport)
{
    // An AVI has no timecode track: its timecode is a free-text tag anyone can write.
    QTemporaryDir dir;
    const QString path = dir.filePath("crafted.avi");
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-c:v", "mpeg4", "-metadata",
                        "timecode=<script>alert(1)</script>", path});
    const std::optional<ClipInfo> facts = ClipInfo::read(path);
    ASSERT_TRUE(facts);
    // Makes sure the tag came through ffmpeg and read() unchanged; otherwise the checks on the
    // page would pass without testing anything.
    ASSERT_EQ(facts->timecode, "<script>alert(1)</script>");
    const QString page = VideoProject::report("Card", {}, {*facts});
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.contains("<td>&lt;script>alert(1)&lt;/script></td>"));
}

TEST(VideoReports, aRollRecordSurvivesItsJson)
{
    RollRecord record = roll("A001", "A", {{"CLIP/C0001.MP4", clip("C0001.MP4", 10, 25, 1920, local(10, 0, 0))}});
    record.clock = VideoClock::Result{90.5, local(10, 0, 1), "C0001.MP4", 61, 4.0};
    for (const RollRecord &stored : {record, roll("B001", "B", {})}) {
        // Goes through JSON text rather than just the object, so numbers and dates must survive
        // being written out and parsed.
        const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(stored.toJson()).toJson()).object();
        EXPECT_EQ(RollRecord::fromJson(json), stored);
    }
    EXPECT_FALSE(QJsonDocument(roll("B001", "B", {}).toJson()).toJson().contains("clock"));
    QJsonObject broken = record.toJson();
    // A record lacking its letter is refused as a whole, not filled with a default.
    broken.remove("letter");
    EXPECT_FALSE(RollRecord::fromJson(broken));
}
