#include "KorveloCore/Ingest/Cards/CardScanner.h"

#include "tests/KorveloCore/Ingest/SourcePlanPrinting.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestVideos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList relativeNames(const QList<SourceFile> &files, const QString &root)
{
    QStringList names;
    for (const SourceFile &file : files)
        names.append(QDir(root).relativeFilePath(file.url));
    names.sort();
    return names;
}

SourceFile fileOf(const QString &camera, const QString &serial)
{
    SourceFile file;
    file.url = QStringLiteral("/card/IMG.JPG");
    file.camera = camera;
    file.serial = serial;
    return file;
}

} // namespace

TEST(CardScanner, MarkerFoldersDecideTheBase)
{
    const struct
    {
        const char *name;
        QStringList folders;
        QStringList files;
        const char *base; // relative; nullptr: no card
    } rows[] = {
        {"dcim", {"DCIM/100CANON"}, {}, "DCIM"},
        {"video card", {"PRIVATE/M4ROOT/CLIP"}, {}, "."},
        {"both", {"DCIM", "PRIVATE/M4ROOT"}, {}, "DCIM"},
        {"dcim is a file", {}, {"DCIM"}, nullptr},
        {"plain folder", {"Photos"}, {}, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir volume;
        for (const QString &folder : row.folders)
            QDir(volume.path()).mkpath(folder);
        for (const QString &file : row.files)
            touch(volume.filePath(file));
        const auto base = CardScanner::cardBase(volume.path());
        if (!row.base) {
            EXPECT_FALSE(base);
            EXPECT_FALSE(CardScanner::isCard(volume.path()));
            continue;
        }
        ASSERT_TRUE(base);
        EXPECT_EQ(*base, QDir::cleanPath(volume.filePath(QString::fromLatin1(row.base))));
    }
}

TEST(CardScanner, ScanListsRegularFilesBelowTheBaseAndSkipsCameraClutter)
{
    QTemporaryDir volume;
    for (const char *name : {"DCIM/100CANON/IMG_0001.CR3", "DCIM/100CANON/IMG_0001.JPG", "DCIM/101CANON/clip.MP4",
                             "DCIM/100CANON/.hidden.JPG", "DCIM/.trash/IMG_9.JPG", "DCIM/canonmsc/M0100.CTG",
                             "DCIM/100CANON/INDEX.dat", "DCIM/100CANON/thumbs.ctg", "MISC/outside.JPG"})
        touch(volume.filePath(QLatin1String(name)));
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(volume.filePath("DCIM/link.JPG")).constData()), 0);

    const auto files = CardScanner::scan(volume.path(), IngestSettings::LockFilter::both);
    EXPECT_EQ(relativeNames(files, volume.filePath("DCIM")),
              (QStringList{"100CANON/IMG_0001.CR3", "100CANON/IMG_0001.JPG", "101CANON/clip.MP4"}));
    for (const SourceFile &file : files) {
        EXPECT_EQ(file.size, 1);
        EXPECT_EQ(file.captureDate, file.modified);
        EXPECT_TRUE(file.camera.isEmpty());
        EXPECT_TRUE(file.serial.isEmpty());
    }

    // Without a marker the folder itself is scanned.
    EXPECT_EQ(relativeNames(CardScanner::scan(volume.filePath("MISC"), IngestSettings::LockFilter::both),
                            volume.filePath("MISC")),
              QStringList{"outside.JPG"});
    EXPECT_TRUE(CardScanner::scan(volume.filePath("missing"), IngestSettings::LockFilter::both).isEmpty());
}

// A file the scan passes over for its hidden name may still be a photo: it is listed apart,
// so the ingest can say it stays on the card. What a hidden folder holds is the camera's or
// the computer's own (a phone's thumbnails, a trash).
TEST(CardScanner, FilesWithHiddenNamesAreListedApart)
{
    QTemporaryDir volume;
    for (const char *name : {"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/..JPG", "DCIM/101CANON/.IMG_0002.CR3",
                             "DCIM/.thumbnails/IMG_0001.JPG", "DCIM/100CANON/INDEX.DAT", "MISC/.outside.JPG"})
        touch(volume.filePath(QLatin1String(name)));
    ASSERT_TRUE(QDir().mkpath(volume.filePath("DCIM/100CANON/.folder")));
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(volume.filePath("DCIM/.link.JPG")).constData()), 0);

    EXPECT_EQ(relativeNames(CardScanner::scan(volume.path(), IngestSettings::LockFilter::both), volume.path()),
              QStringList{"DCIM/100CANON/IMG_0001.JPG"});
    EXPECT_EQ(CardScanner::hiddenFiles(volume.path()),
              (QStringList{volume.filePath("DCIM/100CANON/..JPG"), volume.filePath("DCIM/101CANON/.IMG_0002.CR3")}));
    EXPECT_EQ(CardScanner::hiddenFiles(volume.filePath("MISC")), QStringList{volume.filePath("MISC/.outside.JPG")});
}

// A link below the base, to a file or a folder, may stand where a photo was: the scan
// never follows it but lists it apart after the hidden names, whether or not its target
// is there. A hidden link is the computer's own.
TEST(CardScanner, SymbolicLinksAreListedApartAfterHiddenNames)
{
    QTemporaryDir volume;
    for (const char *name : {"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/..JPG", "outside/IMG_0003.JPG", "outside/102/IMG_0004.JPG"})
        touch(volume.filePath(QLatin1String(name)));
    const std::pair<const char *, const char *> links[] = {{"outside/IMG_0003.JPG", "DCIM/100CANON/IMG_0003.JPG"},
                                                           {"outside/102", "DCIM/102CANON"},
                                                           {"outside/gone.JPG", "DCIM/100CANON/IMG_0005.JPG"},
                                                           {"outside/IMG_0003.JPG", "DCIM/100CANON/.link.JPG"}};
    for (const auto &[target, link] : links)
        ASSERT_EQ(::symlink(QFile::encodeName(volume.filePath(QLatin1String(target))).constData(),
                            QFile::encodeName(volume.filePath(QLatin1String(link))).constData()),
                  0);

    EXPECT_EQ(relativeNames(CardScanner::scan(volume.path(), IngestSettings::LockFilter::both), volume.path()),
              QStringList{"DCIM/100CANON/IMG_0001.JPG"});
    EXPECT_EQ(CardScanner::hiddenFiles(volume.path()),
              (QStringList{volume.filePath("DCIM/100CANON/..JPG"), volume.filePath("DCIM/100CANON/IMG_0003.JPG"),
                           volume.filePath("DCIM/100CANON/IMG_0005.JPG"), volume.filePath("DCIM/102CANON")}));
}

// A link at the card's root or base must not carry the scan to files elsewhere on the
// computer, any more than a link further down.
TEST(CardScanner, SymbolicLinksAreNotFollowedAtAnyLevel)
{
    const struct
    {
        const char *name;
        const char *link;   // relative to the volume
        const char *target; // relative to the volume
        const char *source; // what is scanned, relative to the volume
        QStringList listed; // relative to the volume
    } rows[] = {
        {"linked DCIM", "CARD/DCIM", "outside/DCIM", "CARD", {"CARD/MISC/card.JPG"}},
        {"linked video marker", "CARD/PRIVATE", "outside/PRIVATE", "CARD", {"CARD/MISC/card.JPG"}},
        {"linked card root", "LINKED", "outside", "LINKED", {}},
        {"linked folder below DCIM", "REAL/DCIM/100LINK", "outside", "REAL", {"REAL/DCIM/100CANON/card.JPG"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir volume;
        touch(volume.filePath("outside/DCIM/secret.JPG"));
        touch(volume.filePath("outside/PRIVATE/M4ROOT/secret.MP4"));
        touch(volume.filePath("outside/secret.JPG"));
        touch(volume.filePath("CARD/MISC/card.JPG"));
        touch(volume.filePath("REAL/DCIM/100CANON/card.JPG"));
        const QString link = volume.filePath(QLatin1String(row.link));
        const QString target = volume.filePath(QLatin1String(row.target));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

        const QString source = volume.filePath(QLatin1String(row.source));
        const auto files = CardScanner::scan(source, IngestSettings::LockFilter::both);
        EXPECT_EQ(relativeNames(files, volume.path()), row.listed);
        if (const auto base = CardScanner::cardBase(source)) {
            EXPECT_FALSE(QFileInfo(*base).isSymLink());
        }
    }
}

// A named pipe, a socket or a device on a card is no photo, though its name may say one: the
// scan lists it apart with its kind, by path in sorted order, and never opens it (opening a
// pipe waits until something writes to it). Links stay with the hidden names, and hidden
// entries are the computer's own.
TEST(CardScanner, SpecialFilesAreListedApartWithTheirKindAndNeverOpened)
{
    QTemporaryDir volume;
    const QString folder = volume.filePath("DCIM/100CANON");
    touch(folder + "/IMG_0001.JPG");
    const struct
    {
        const char *name;
        mode_t type;
        const char *kind; // none: not listed
    } rows[] = {
        {"IMG_0004.JPG", S_IFCHR, "device"},
        {"IMG_0002.JPG", S_IFIFO, "named pipe"},
        {"IMG_0003.JPG", S_IFSOCK, "socket"},
        {".IMG_0006.JPG", S_IFIFO, nullptr},
        {".socket", S_IFSOCK, nullptr},
    };
    QList<SourcePlan::Left> expected;
    for (const auto &row : rows) {
        const QString path = folder + '/' + QLatin1String(row.name);
        // A device that stands for nothing: opening it would fail, so no read could pass.
        if (::mknod(QFile::encodeName(path).constData(), row.type | 0644, makedev(0, 0)) != 0) {
            // Only root makes devices; the other kinds still show the rule.
            ASSERT_TRUE(row.type == S_IFCHR && errno == EPERM) << row.name << ": " << std::strerror(errno);
            continue;
        }
        if (row.kind)
            expected.append({path, QLatin1String(row.kind)});
    }
    std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.url < b.url; });
    ASSERT_TRUE(QFile::link(folder + "/IMG_0001.JPG", folder + "/IMG_0005.JPG"));

    struct Found
    {
        QStringList files;
        QStringList hidden;
        QList<SourcePlan::Left> special;
    };
    auto scanning = std::async(std::launch::async, [&volume] {
        return Found{relativeNames(CardScanner::scan(volume.path(), IngestSettings::LockFilter::both), volume.path()),
                     CardScanner::hiddenFiles(volume.path()), CardScanner::specialFiles(volume.path())};
    });
    if (scanning.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan waits on a named pipe";
        // Gives every open of a pipe its writer, so the failure is reported rather than hung.
        while (scanning.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            for (const char *pipe : {"/IMG_0002.JPG", "/.IMG_0006.JPG"})
                if (const int fd = ::open(QFile::encodeName(folder + QLatin1String(pipe)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close(fd);
    }
    const Found found = scanning.get();
    EXPECT_EQ(found.files, QStringList{"DCIM/100CANON/IMG_0001.JPG"});
    EXPECT_EQ(found.hidden, QStringList{folder + "/IMG_0005.JPG"});
    EXPECT_EQ(found.special, expected);
    for (const SourcePlan::Left &entry : found.special)
        EXPECT_TRUE(CardScanner::isSpecialFileKind(entry.why)) << entry.why.toStdString();
    EXPECT_FALSE(CardScanner::isSpecialFileKind("symbolic link"));
}

TEST(CardScanner, LockFilterFollowsTheImmutableFlag)
{
    QTemporaryDir card;
    touch(card.filePath("open.JPG"));
    touch(card.filePath("kept.JPG"));
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), card.filePath("kept.JPG")}) != 0)
        GTEST_SKIP() << "this file system refuses the immutable flag";
    const auto locked = CardScanner::scan(card.path(), IngestSettings::LockFilter::locked);
    const auto unlocked = CardScanner::scan(card.path(), IngestSettings::LockFilter::unlocked);
    const auto both = CardScanner::scan(card.path(), IngestSettings::LockFilter::both);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), card.filePath("kept.JPG")});
    EXPECT_EQ(relativeNames(locked, card.path()), QStringList{"kept.JPG"});
    EXPECT_EQ(relativeNames(unlocked, card.path()), QStringList{"open.JPG"});
    EXPECT_EQ(both.size(), 2);
}

TEST(CardScanner, ShotsShareTheFactsOfTheirFirstReadableFileRawFirst)
{
    QTemporaryDir card;
    Fixtures::JpegFields raw;
    raw.model = QStringLiteral("  Canon EOS R6\t");
    raw.dateTimeOriginal = QStringLiteral("2024:06:15 10:00:00");
    raw.subSecTimeOriginal = QStringLiteral("5");
    Fixtures::JpegFields jpeg;
    jpeg.dateTimeOriginal = QStringLiteral("2024:06:15 11:00:00");
    // A RAW file's reader sees what the camera wrote, whatever the container.
    Fixtures::writeJpeg(card.path(), QStringLiteral("A.CR2"), raw);
    Fixtures::writeJpeg(card.path(), QStringLiteral("A.JPG"), jpeg);
    touch(card.filePath("A.WAV"));
    touch(card.filePath("B.CR2"), "not an image");
    Fixtures::writeJpeg(card.path(), QStringLiteral("B.JPG"), jpeg);
    QDir(card.path()).mkpath("other");
    touch(card.filePath("other/A.CR2"), "not an image");
    Fixtures::JpegFields badDate = jpeg;
    badDate.dateTimeOriginal = QStringLiteral("2024-06-15 11:00:00");
    Fixtures::writeJpeg(card.path(), QStringLiteral("C.JPG"), badDate);

    QHash<QString, SourceFile> byName;
    for (const SourceFile &file : CardScanner::scan(card.path(), IngestSettings::LockFilter::both))
        byName.insert(QDir(card.path()).relativeFilePath(file.url), file);

    const QDateTime tenHalf(QDate(2024, 6, 15), QTime(10, 0, 0, 500), QTimeZone::systemTimeZone());
    const QDateTime eleven(QDate(2024, 6, 15), QTime(11, 0, 0, 420), QTimeZone::systemTimeZone());
    for (const char *name : {"A.CR2", "A.JPG", "A.WAV"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(byName[name].captureDate, tenHalf);
        EXPECT_EQ(byName[name].camera, "Canon EOS R6");
        EXPECT_EQ(byName[name].serial, "model:Canon EOS R6");
    }
    EXPECT_EQ(byName["B.CR2"].captureDate, eleven);
    EXPECT_EQ(byName["B.JPG"].camera, "Canon EOS R5");
    // Same name in another folder: another shot.
    EXPECT_EQ(byName["other/A.CR2"].captureDate, byName["other/A.CR2"].modified);
    EXPECT_TRUE(byName["other/A.CR2"].camera.isEmpty());
    // A date in the wrong form counts as no facts at all, camera included.
    EXPECT_EQ(byName["C.JPG"].captureDate, byName["C.JPG"].modified);
    EXPECT_TRUE(byName["C.JPG"].camera.isEmpty());
}

// A phone keeps its Exif in an item of the HEIF container: the card's HEIC is dated by
// the moment it was taken, not by when it was copied to the card.
TEST(CardScanner, PhoneHeicIsDatedByItsCaptureTime)
{
    QTemporaryDir card;
    QDir(card.path()).mkpath("DCIM/100APPLE");
    const Fixtures::PhoneFields phone;
    Fixtures::writePhoneHeic(card.filePath("DCIM/100APPLE"), QStringLiteral("IMG_0001.HEIC"), phone);

    const auto files = CardScanner::scan(card.path(), IngestSettings::LockFilter::both);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].captureDate, QDateTime(QDate(2024, 6, 15), QTime(14, 30, 5, 450), QTimeZone::systemTimeZone()));
    EXPECT_EQ(files[0].camera, phone.model);
    EXPECT_EQ(files[0].serial, phone.serialNumber);
}

// The ingest dates a shot with the reader the sheet uses: a JPEG an editor wrote without
// the Exif sub-IFD still has its capture time and camera in XMP, or in the IPTC block.
TEST(CardScanner, FilesWithoutAnExifDateAreDatedFromXmpOrIptc)
{
    QTemporaryDir card;
    Fixtures::XmpFields xmp;
    xmp.properties = {{"exif:DateTimeOriginal", "2024-06-15T14:30:05.5+02:00"}, {"tiff:Model", "LEICA Q2"}};
    Fixtures::writeJpegWithXmp(card.path(), QStringLiteral("A.JPG"), xmp);
    Fixtures::JpegFields noExif;
    noExif.exif = false;
    const QString iptc = Fixtures::writeJpeg(card.path(), QStringLiteral("B.JPG"), noExif);
    ASSERT_TRUE(ImageFiles::exiv2Modify(iptc, {"set Iptc.Application2.DateCreated 2024-06-16",
                                               "set Iptc.Application2.TimeCreated 09:15:00+00:00"}));

    QHash<QString, SourceFile> byName;
    for (const SourceFile &file : CardScanner::scan(card.path(), IngestSettings::LockFilter::both))
        byName.insert(QFileInfo(file.url).fileName(), file);
    EXPECT_EQ(byName["A.JPG"].captureDate, QDateTime(QDate(2024, 6, 15), QTime(14, 30, 5, 500), QTimeZone::systemTimeZone()));
    EXPECT_EQ(byName["A.JPG"].camera, "LEICA Q2");
    EXPECT_EQ(byName["A.JPG"].serial, "model:LEICA Q2");
    EXPECT_EQ(byName["B.JPG"].captureDate, QDateTime(QDate(2024, 6, 16), QTime(9, 15), QTimeZone::systemTimeZone()));
    EXPECT_TRUE(byName["B.JPG"].camera.isEmpty());
}

TEST(CardScanner, UnknownCamerasTakeTheModelsCommonSerialOrAModelKey)
{
    QList<SourceFile> files{fileOf("ILCE-7M4", "1111"), fileOf("ILCE-7M4", "2222"), fileOf("ILCE-7M4", "2222"),
                            fileOf("ILCE-7M4", ""),     fileOf("Z 8", ""),          fileOf("", "")};
    CardScanner::keyUnknownCameras(files);
    EXPECT_EQ(files[3].serial, "2222");
    EXPECT_EQ(files[4].serial, "model:Z 8");
    EXPECT_EQ(files[5].serial, "");

    EXPECT_EQ(CardScanner::tail("12345678"), "5678");
    EXPECT_EQ(CardScanner::tail("abc"), "abc");
    EXPECT_EQ(CardScanner::tail("model:Z 8"), "");
}

TEST(CardScanner, aVideoCardIsKeyedToTheCameraItsFirstClipNames)
{
    QTemporaryDir volume;
    const QString clips = volume.filePath("PRIVATE/M4ROOT/CLIP");
    QDir().mkpath(clips);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "color=s=64x64:d=1", "-c:v", "libx264", clips + "/C0001.MP4"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    QFile::copy(clips + "/C0001.MP4", clips + "/C0002.MP4");
    touch(clips + "/C0001M01.XML", R"(<Device manufacturer="Sony" modelName="ILCE-7SM3" serialNo="5012345"/>)");
    touch(clips + "/STILL.JPG", "a photo without Exif");

    const QList<SourceFile> files = CardScanner::scan(volume.path(), IngestSettings::LockFilter::both);
    ASSERT_EQ(files.size(), 4);
    for (const SourceFile &file : files) {
        const bool photo = file.url.endsWith("STILL.JPG");
        EXPECT_EQ(file.camera, photo ? "" : "ILCE-7SM3") << file.url.toStdString();
        EXPECT_EQ(file.serial, photo ? "" : "5012345") << file.url.toStdString();
    }
}

// A clip is dated by the recording time its container names: the movie, track and media
// headers (UTC), or QuickTime's own creation date with its zone; only a clip that names
// none keeps its file's date. The file's date is today, as on a card just written.
TEST(CardScanner, clipsAreDatedByTheRecordingTimeTheirContainerNames)
{
    QTemporaryDir card;
    const QStringList clip{"-f", "lavfi", "-i", "color=s=64x64:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const QDateTime june14 = QDateTime(QDate(2025, 6, 14), QTime(19, 30), Qt::UTC);
    const struct
    {
        const char *file;
        QStringList metadata;
        std::optional<QDateTime> recorded; // none: the file's own date
    } cases[] = {
        {"MVI_0001.MOV", {"-metadata", "creation_time=2025-06-14T19:30:00Z"}, june14},
        {"GX010001.MP4", {"-metadata", "creation_time=2025-06-14T19:30:00Z"}, june14},
        {"IMG_0002.MOV",
         {"-movflags", "use_metadata_tags", "-metadata", "com.apple.quicktime.creationdate=2025-06-14T21:30:00+0200"},
         june14},
        {"NODATE.MP4", {}, std::nullopt},
    };
    QDir().mkpath(card.filePath("DCIM/100MEDIA"));
    for (const auto &c : cases)
        TestVideos::ffmpeg(clip + c.metadata + QStringList{card.filePath(QString("DCIM/100MEDIA/") + c.file)});

    const QList<SourceFile> files = CardScanner::scan(card.path(), IngestSettings::LockFilter::both);
    ASSERT_EQ(files.size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto found = std::find_if(files.begin(), files.end(), [&](const SourceFile &f) { return f.url.endsWith(c.file); });
        ASSERT_NE(found, files.end());
        EXPECT_EQ(found->captureDate, c.recorded.value_or(found->modified));
        EXPECT_FALSE(found->undated);
    }
}

// A card with photos in DCIM and clips where its camera keeps them: the scan reads DCIM
// only, the clips are listed apart (never through a link to a folder elsewhere), and the
// video ingest's scan has both. A card without DCIM keeps nothing apart.
TEST(CardScanner, clipsBesideDcimAreListedApartAndInTheVideoScan)
{
    QTemporaryDir volume;
    QTemporaryDir elsewhere;
    touch(volume.filePath("DCIM/100CANON/IMG_0001.JPG"));
    touch(volume.filePath("PRIVATE/M4ROOT/CLIP/C0001.MP4"));
    touch(volume.filePath("AVCHD/BDMV/STREAM/00000.MTS"));
    touch(elsewhere.filePath("XDROOT/Clip/secret.MXF"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("XDROOT"), volume.filePath("XDROOT")));
    const auto urls = [](const QList<SourceFile> &files) {
        QStringList found;
        for (const SourceFile &file : files)
            found.append(file.url);
        found.sort();
        return found;
    };
    const QString root = volume.path();
    const QStringList clips{root + "/AVCHD/BDMV/STREAM/00000.MTS", root + "/PRIVATE/M4ROOT/CLIP/C0001.MP4"};

    EXPECT_EQ(urls(CardScanner::scan(root, IngestSettings::LockFilter::both)), QStringList{root + "/DCIM/100CANON/IMG_0001.JPG"});
    EXPECT_EQ(urls(CardScanner::videoBesidePhotos(root)), clips);
    const QStringList everything{root + "/AVCHD/BDMV/STREAM/00000.MTS", root + "/DCIM/100CANON/IMG_0001.JPG",
                                 root + "/PRIVATE/M4ROOT/CLIP/C0001.MP4"};
    EXPECT_EQ(urls(CardScanner::scanWithVideo(root, IngestSettings::LockFilter::both)), everything);

    QDir(volume.filePath("DCIM")).removeRecursively();
    EXPECT_TRUE(CardScanner::videoBesidePhotos(root).isEmpty()) << "a video card is read whole by the scan itself";
}
