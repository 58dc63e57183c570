/*
 * Tables of inputs and expected answers pin down the helpers that decide what belongs to a video
 * card and how a clip is described. The first tests work on paths alone, the middle ones on
 * numbers such as frame rates, lengths, codec codes and timecodes, and the last two on Sony
 * sidecars, first as text and then as files beside a clip. Only the last test touches the disk.
 * Most tables name the failing row through the text after the expectation.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/Media360/Video.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Only the path is filled in and no such file exists, so the tests that use this can depend on
// nothing but names and folders.
QList<SourceFile> filesAt(const QString &root, const QStringList &paths)
{
    QList<SourceFile> files;
    for (const QString &path : paths) {
        SourceFile file;
        file.url = root + QLatin1Char('/') + path;
        files.append(file);
    }
    return files;
}

// A QSet has no fixed order, so both sides are sorted before they are compared.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TEST(VideoProjectFiles, videoMaterialIsTheCardsVideoFoldersOrTheWholeVideoOnlyCard)
{
    const QString root = QStringLiteral("/media/CARD");
    // A card with a clip and no photo counts whole, sidecars included. As soon as a photo is
    // present, only files below a known video folder count, so DCIM/100/B.MP4 is left out. The
    // name has to be that of a folder above the file: a file that is itself called XDROOT does not
    // qualify.
    const struct
    {
        const char *name;
        QStringList files;
        QStringList video;
    } cases[] = {
        {"a card of clips and sidecars travels whole",
         {"M4ROOT/C0001.MP4", "C0001M01.XML", "THMBNL/C0001T01.JPG.x"},
         {"C0001M01.XML", "M4ROOT/C0001.MP4", "THMBNL/C0001T01.JPG.x"}},
        {"beside photos only the video folders count",
         {"DCIM/100/A.JPG", "PRIVATE/M4ROOT/CLIP/C0001.MP4", "PRIVATE/M4ROOT/CLIP/C0001M01.XML", "DCIM/100/B.MP4"},
         {"PRIVATE/M4ROOT/CLIP/C0001.MP4", "PRIVATE/M4ROOT/CLIP/C0001M01.XML"}},
        {"folder names in any case", {"a.jpg", "private/avchd/BDMV/00001.MTS", "Contents/CLIP/x.MXF"},
         {"Contents/CLIP/x.MXF", "private/avchd/BDMV/00001.MTS"}},
        {"the folder itself is not below itself", {"a.jpg", "XDROOT"}, {}},
        {"no clip at all", {"notes.txt"}, {}},
        {"nothing", {}, {}},
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const QString &path : c.video)
            expected.append(root + QLatin1Char('/') + path);
        expected.sort();
        EXPECT_EQ(sorted(VideoProject::videoFiles(filesAt(root, c.files), root)), expected) << c.name;
    }
}

TEST(VideoProjectFiles, aFileOutsideTheCardIsNotBelowAVideoFolder)
{
    QList<SourceFile> files = filesAt(QStringLiteral("/media/CARD"), {"DCIM/A.JPG"});
    // This path does contain a video folder, but not below the given root. The photo on the card
    // keeps the rule for video-only cards from applying.
    files += filesAt(QStringLiteral("/media/OTHER"), {"PRIVATE/M4ROOT/C0001.MP4"});
    EXPECT_TRUE(VideoProject::videoFiles(files, QStringLiteral("/media/CARD")).isEmpty());
}

TEST(VideoProjectFiles, aRelativePathIsBelowTheRootOrTheNameAlone)
{
    // Doubled slashes, "." parts and a closing slash on the root make no difference. /media/CARDS
    // begins with the same letters as /media/CARD but is another folder, so comparing the start of
    // the text is not enough and the file keeps its name alone.
    const struct
    {
        const char *url;
        const char *root;
        const char *relative;
    } cases[] = {
        {"/media/CARD/PRIVATE/M4ROOT/C0001.MP4", "/media/CARD", "PRIVATE/M4ROOT/C0001.MP4"},
        {"/media/CARD//DCIM/./A.MP4", "/media/CARD/", "DCIM/A.MP4"},
        {"/media/CARD", "/media/CARD", ""},
        {"/media/CARDS/A.MP4", "/media/CARD", "A.MP4"},
    };
    for (const auto &c : cases) {
        SourceFile file;
        file.url = QString::fromUtf8(c.url);
        EXPECT_EQ(VideoProject::relativePath(file, QString::fromUtf8(c.root)), QString::fromUtf8(c.relative)) << c.url;
    }
}

TEST(VideoProjectFiles, elevenExtensionsAreVideoInAnyCase)
{
    for (const char *name : {"a.MP4", "a.mov", "a.MXF", "a.m4v", "a.mts", "a.M2TS", "a.braw", "a.CRM", "a.r3d", "a.avi", "a.insv"})
        EXPECT_TRUE(VideoProject::isVideoFile(QString::fromUtf8(name))) << name;
    // Only the last extension counts, so a.mp4.xmp is no video, and a bare "mp4" has no extension
    // at all.
    for (const char *name : {"a.jpg", "a.xml", "mp4", "a.mp4.xmp", "a.lrv"})
        EXPECT_FALSE(VideoProject::isVideoFile(QString::fromUtf8(name))) << name;
    // The count ties this test to the list: an extension added there fails here until it is added
    // above too.
    EXPECT_EQ(Video::extensions().size(), 11);
}

TEST(VideoProjectFiles, frameDurationsGiveNtscRatesTheirThousandOneTicks)
{
    // A duration is a pair of ticks and ticks per second, so 1001/24000 s is one frame at 23.976.
    // Both 23.98 and 23.976 lead to it. Rates outside the NTSC ones are rounded to whole frames,
    // 47.952 to 1/48 and 1.5 to 1/2. Zero, infinity and not-a-number give 1/1, which keeps the
    // divisor from becoming zero.
    const struct
    {
        double fps;
        VideoProject::FrameDuration duration;
    } cases[] = {
        {23.98, {1001, 24000}}, {23.976, {1001, 24000}}, {29.97, {1001, 30000}}, {59.94, {1001, 60000}},
        {119.88, {1001, 120000}}, {25, {1, 25}}, {47.952, {1, 48}}, {0, {1, 1}}, {0.5, {1, 1}}, {1.5, {1, 2}},
        {1000, {1, 1000}}, {std::numeric_limits<double>::infinity(), {1, 1}}, {std::nan(""), {1, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProject::frameDuration(c.fps), c.duration) << c.fps;
}

TEST(VideoProjectFiles, aLengthIsRoundedToWholeSeconds)
{
    // Rounding comes before the split into hours, minutes and seconds. 59.5 becomes 60 and then
    // 1:00, and 3599.5 becomes 3600 and then 1:00:00; splitting first could show 60 seconds. Hours
    // appear only when there are some, and an infinite length reads as 0:00.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {75.4, "1:15"}, {3725, "1:02:05"}, {59.5, "1:00"}, {3599.4, "59:59"}, {3599.5, "1:00:00"}, {0.2, "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto &c : cases) {
        VideoProject::ClipInfo info;
        info.seconds = c.seconds;
        EXPECT_EQ(info.length(), c.text) << c.seconds;
    }
}

TEST(VideoProjectFiles, codesAreNamedByTheTableElseByTheirCharacters)
{
    // Packs four characters into one number, the first in the highest byte, so "avc1" is
    // 0x61766331. The casts to uchar matter for bytes from 0x80 up, which would otherwise be
    // sign-extended where char is signed and spoil the other bytes.
    const auto code = [](const char *text) {
        return std::uint32_t(uchar(text[0])) << 24 | std::uint32_t(uchar(text[1])) << 16 | std::uint32_t(uchar(text[2])) << 8
               | uchar(text[3]);
    };
    // A code outside the table is shown as its own characters without the padding space, so "raw "
    // reads "raw". The last row starts with a byte outside ASCII and gives "?". Its letters are
    // escaped too, because a plain A after \xe9 would be read as another hex digit.
    const struct
    {
        const char *code;
        const char *name;
    } cases[] = {
        {"avc1", "H.264"}, {"hvc1", "HEVC"}, {"hev1", "HEVC"}, {"apcn", "ProRes 422"}, {"apch", "ProRes 422 HQ"},
        {"apcs", "ProRes 422 LT"}, {"apco", "ProRes 422 Proxy"}, {"ap4h", "ProRes 4444"}, {"ap4x", "ProRes 4444 XQ"},
        {"aprn", "ProRes RAW"}, {"aprh", "ProRes RAW HQ"}, {"xavc", "XAVC"}, {"mp4v", "mp4v"}, {"raw ", "raw"},
        {"\xe9\x41\x42\x43", "?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProject::ClipInfo::codecName(code(c.code)), c.name) << c.code;
}

TEST(VideoProjectFiles, aTimecodeSampleCountsFramesIntoHoursMinutesSecondsAndFrames)
{
    // Drop-frame counting skips frame numbers, not frames: two a minute at 30 and four at 60,
    // except in every tenth minute. Ten minutes at 30 are therefore 18000 - 9 * 2 = 17982 frames,
    // and at 60 they are 36000 - 9 * 4 = 35964. Frame 1800 is the first of the second minute and
    // is called ;02. Hours wrap at 24, so 25 hours and 3 frames read 01:00:00:03. A zero rate or a
    // negative frame has no timecode.
    const struct
    {
        std::int64_t frame;
        int quanta;
        bool dropFrame;
        std::optional<QString> text;
    } cases[] = {
        {90000, 25, false, "01:00:00:00"},
        {17982, 30, true, "00:10:00;00"},
        {1800, 30, true, "00:01:00;02"},
        {35964, 60, true, "00:10:00;00"},
        {1800, 24, true, "00:01:15;00"}, // no frames are dropped at other rates
        {25 * 3600 * 25 + 3, 25, false, "01:00:00:03"},
        {0, 0, false, std::nullopt},
        {-1, 25, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProject::timecode(c.frame, c.quanta, c.dropFrame), c.text) << c.frame << " at " << c.quanta;
}

TEST(VideoProjectFiles, aSonySidecarGivesModelSerialAndDate)
{
    // The model decides whether there is a result at all; serial and date may be missing. 14:23:45
    // at +09:00 is 05:23:45 UTC, while a date without a zone is dropped, as it names no definite
    // moment. The texts are fragments, one with its Device tag left open, so well-formed XML is
    // not required.
    const struct
    {
        const char *name;
        const char *text;
        std::optional<VideoProject::SonyXML> sony;
    } cases[] = {
        {"everything",
         R"(<NonRealTimeMeta><CreationDate value="2023-06-10T14:23:45+09:00"/><Device manufacturer="Sony" modelName="ILCE-7SM3" serialNo="S01A7B3C"/></NonRealTimeMeta>)",
         VideoProject::SonyXML{"ILCE-7SM3", "S01A7B3C", QDateTime(QDate(2023, 6, 10), QTime(5, 23, 45), Qt::UTC)}},
        {"no serial, a date without its zone", R"(<CreationDate value="2023-06-10T14:23:45"/><Device modelName="FX6"/>)",
         VideoProject::SonyXML{"FX6", "", std::nullopt}},
        {"an odd date", R"(<CreationDate value="10 June"/><Device modelName="FX6">)", VideoProject::SonyXML{"FX6", "", std::nullopt}},
        {"no model", R"(<Device manufacturer="Sony" serialNo="1"/>)", std::nullopt},
        {"an empty model", R"(<Device modelName="" serialNo="1"/>)", std::nullopt},
        {"no Device", R"(<Camera modelName="FX6"/>)", std::nullopt},
        {"the attribute of another tag", R"(<Device serialNo="1"/><Lens modelName="FE"/>)", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<VideoProject::SonyXML> sony = VideoProject::parseSonyXML(QString::fromUtf8(c.text));
        // The assertion makes both sides agree on having a value, so checking one is enough before
        // the fields are read.
        ASSERT_EQ(sony.has_value(), c.sony.has_value()) << c.name;
        if (!sony)
            continue;
        EXPECT_EQ(sony->model, c.sony->model) << c.name;
        EXPECT_EQ(sony->serial, c.sony->serial) << c.name;
        EXPECT_EQ(sony->date, c.sony->date) << c.name;
    }
}

TEST(VideoProjectFiles, theFirstSidecarOfAClipIsReadFromItsFolder)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The clips are empty, so the model and serial below can only come from the sidecars.
    write("C0001.MP4", "");
    // The extension is in lower case here and in upper case below; both spellings have to be
    // found.
    write("C0001M01.xml", R"(<Device modelName="FX6" serialNo="123"/>)");
    write("C0002.MP4", "");
    write("C0002M01.XML", "<Device modelName=\"F\xff\xfeX\"/>");
    write("C0003.MP4", "");
    // The tag at the front is valid and only spaces follow, so size is the one reason left to
    // refuse this file.
    write("C0003M01.XML", "<Device modelName=\"FX3\"/>" + QByteArray(5 * 1024 * 1024, ' '));
    write("C0004.MP4", "");

    const std::optional<VideoProject::SonyXML> sony = VideoProject::sonyXML(dir.filePath("C0001.MP4"));
    ASSERT_TRUE(sony);
    EXPECT_EQ(sony->model, "FX6");
    EXPECT_EQ(sony->serial, "123");
    EXPECT_FALSE(VideoProject::sonyXML(dir.filePath("C0002.MP4"))) << "not UTF-8";
    EXPECT_FALSE(VideoProject::sonyXML(dir.filePath("C0003.MP4"))) << "far too large for a sidecar";
    EXPECT_FALSE(VideoProject::sonyXML(dir.filePath("C0004.MP4"))) << "none";
}
