/*
 * Checks how PhotoScanner turns folder contents into photos, from pairing and order in one folder
 * to scans of whole trees, and how FolderListing settles listings that differ. The tests create
 * mostly empty files, scan them and compare the photos as text lines, so names, companions,
 * sidecars, extra files and order are checked together. The tree tests also use the scan's
 * callbacks, to count questions, cancel, or change the folder while a scan is under way. Names set
 * in SelectsFolders are shared state and are cleared by the test that sets them.
 */
#include "KorveloCore/Photos/FolderListing.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Photos/SelectsFolders.h"

#include "tests/support/Insta360Trailer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the parent folders too, so a test can lay out a tree by naming its files alone. The file
// stays empty, which suffices where names decide.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QString name(const QString &path)
{
    return QFileInfo(path).fileName();
}

// One photo as a line: its file, "+" its companion, its sidecar and its extra files.
QString describeScanned(const Photo &photo)
{
    QString line = photo.name();
    if (photo.companionJPEG())
        line += " +" + name(*photo.companionJPEG());
    line += " xmp=" + name(photo.sidecar());
    for (const QString &extra : photo.extraFiles())
        line += " &" + name(extra);
    return line;
}

// Keeps the order of the photos, so comparing two lists also checks the sorting.
QStringList describeScanned(const QList<Photo> &photos)
{
    QStringList lines;
    for (const Photo &photo : photos)
        lines.append(describeScanned(photo));
    return lines;
}

// Appended to preview files whose names carry no lens number, so that their content marks them.
const QByteArray flatPreview = Insta360Trailer::block({{1, Insta360Trailer::textField(54, "1_1920_1080")}});

// The files are listed in the order they are created, which need not be the order of the result;
// the photos are the expected lines in scan order.
struct PairingCase
{
    const char *name;
    QStringList files;
    QStringList photos;
};

} // namespace

// Raw and JPEG pair only when their stems match exactly: IMG_0001.CR3 and img_0001.jpg stay two
// photos. Among files of one kind the later name wins, so A.CR3, A.NEF and A.JPG give A.NEF with
// A.JPG as companion, and A.CR3 does not appear.
TEST(PhotoScanner, PairingTable)
{
    // A sidecar is named even when none exists, as the stem with ".XMP". A raw file takes an
    // existing one whatever its letter case, so DSC_6.NEF gets dsc_6.xmp, while the lone DSC_5.JPG
    // keeps DSC_5.XMP beside dsc_5.xmp. When a JPEG shares a video's stem, clip.XMP goes to the
    // JPEG and the video uses clip.MP4.xmp, so the two never share one sidecar.
    const PairingCase cases[] = {
        {"raw, jpeg and existing sidecar", {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.xmp"},
         {"IMG_0001.CR3 +IMG_0001.JPG xmp=IMG_0001.xmp"}},
        {"pairing compares stems with letter case", {"IMG_0001.CR3", "img_0001.jpg"},
         {"IMG_0001.CR3 xmp=IMG_0001.XMP", "img_0001.jpg xmp=img_0001.XMP"}},
        {"extensions of any case", {"IMG.cr3", "IMG.Jpg", "img.Xmp"}, {"IMG.cr3 +IMG.Jpg xmp=img.Xmp"}},
        {"a lone jpeg keeps its own sidecar name", {"DSC_5.JPG", "dsc_5.xmp"}, {"DSC_5.JPG xmp=DSC_5.XMP"}},
        {"a lone raw takes the existing sidecar", {"DSC_6.NEF", "dsc_6.xmp"}, {"DSC_6.NEF xmp=dsc_6.xmp"}},
        {"video beside a jpeg of its stem", {"clip.MP4", "clip.JPG"}, {"clip.JPG xmp=clip.XMP", "clip.MP4 xmp=clip.MP4.xmp"}},
        {"video alone", {"clip.MP4"}, {"clip.MP4 xmp=clip.XMP"}},
        {"every video kind a camera writes", {"00001.MTS", "C0002.MXF", "clip3.avi", "A004.braw"},
         {"00001.MTS xmp=00001.XMP", "A004.braw xmp=A004.XMP", "C0002.MXF xmp=C0002.XMP", "clip3.avi xmp=clip3.XMP"}},
        {"two raw kinds: the later name wins", {"A.CR3", "A.NEF"}, {"A.NEF xmp=A.XMP"}},
        {"two raw kinds and a jpeg", {"A.CR3", "A.NEF", "A.JPG"}, {"A.NEF +A.JPG xmp=A.XMP"}},
        {"a replaced photo among others", {"C.CR3", "A.CR3", "B.JPG", "A.NEF"},
         {"A.NEF xmp=A.XMP", "B.JPG xmp=B.XMP", "C.CR3 xmp=C.XMP"}},
        {"two jpeg kinds: the later name wins", {"A.JPG", "A.HEIC"}, {"A.JPG xmp=A.XMP"}},
        {"two jpeg kinds beside a raw", {"A.HEIC", "A.CR3", "A.JPG"}, {"A.CR3 +A.JPG xmp=A.XMP"}},
        {"other images stand alone", {"scan.tif", "logo.PNG", "art.psd"},
         {"art.psd xmp=art.XMP", "logo.PNG xmp=logo.XMP", "scan.tif xmp=scan.XMP"}},
        {"insta360 lenses and preview make one photo",
         {"VID_20240101_120000_00_001.insv", "VID_20240101_120000_10_001.insv", "LRV_20240101_120000_01_001.lrv"},
         {"VID_20240101_120000_00_001.insv xmp=VID_20240101_120000_00_001.XMP &LRV_20240101_120000_01_001.lrv "
          "&VID_20240101_120000_10_001.insv"}},
        {"pro recording without a lens-0 file takes the lowest rank",
         {"PRO_LRV_20240101_120000_01_002.lrv", "VID_20240101_120000_10_002.insv"},
         {"VID_20240101_120000_10_002.insv xmp=VID_20240101_120000_10_002.XMP &PRO_LRV_20240101_120000_01_002.lrv"}},
        {"a .360 with its thumbnail", {"GS010123.360", "GS010123.THM"}, {"GS010123.360 xmp=GS010123.XMP &GS010123.THM"}},
        {"companions alone make nothing", {"GS010124.THM", "clip.lrf"}, {}},
        {"finder order", {"IMG_10.JPG", "IMG_2.JPG", "img_3.jpg"},
         {"IMG_2.JPG xmp=IMG_2.XMP", "img_3.jpg xmp=img_3.XMP", "IMG_10.JPG xmp=IMG_10.XMP"}},
        {"finder order: numbers by value, then plain text", {"img_010.jpg", "IMG_9.JPG", "Img_10.JPG", "IMG_0010.JPG"},
         {"IMG_9.JPG xmp=IMG_9.XMP", "IMG_0010.JPG xmp=IMG_0010.XMP", "Img_10.JPG xmp=Img_10.XMP",
          "img_010.jpg xmp=img_010.XMP"}},
        {"stems beyond ASCII pair with letter case aside", {"\u00C9T\u00C9.CR3", "\u00E9t\u00E9.xmp", "\u0130X.NEF", "i\u0307x.xmp", "eta.jpg"},
         {"eta.jpg xmp=eta.XMP", "\u00C9T\u00C9.CR3 xmp=\u00E9t\u00E9.xmp", "\u0130X.NEF xmp=i\u0307x.xmp"}},
        {"hidden files and unknown kinds", {".IMG_1.JPG", "notes.txt", "Thumbs.db", "._IMG_2.CR3"}, {}},
    };
    for (const PairingCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new folder for each row keeps files of earlier rows from pairing with this one's.
        QTemporaryDir dir;
        for (const QString &file : testCase.files)
            touch(dir.filePath(file));
        // Numbers in names sort by value, so IMG_9 comes before IMG_0010. Where the values are
        // equal, as in IMG_0010, Img_10 and img_010, plain text decides, with capitals before
        // small letters.
        EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.path())), testCase.photos);
    }
}

TEST(PhotoScanner, FlatPreviewsTravelWithTheirVideo)
{
    QTemporaryDir dir;
    touch(dir.filePath("VID_20240101_120000_001.mp4"));
    // The first preview shares date, time and number with the video and becomes its extra file.
    // The second has no video of its own and stands as a photo, so that it is not lost from view.
    for (const char *preview : {"LRV_20240101_120000_001.lrv", "LRV_20240101_130000_002.lrv"}) {
        QFile file(dir.filePath(preview));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("movie" + flatPreview);
    }
    EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.path())),
              (QStringList{"LRV_20240101_130000_002.lrv xmp=LRV_20240101_130000_002.XMP",
                           "VID_20240101_120000_001.mp4 xmp=VID_20240101_120000_001.XMP &LRV_20240101_120000_001.lrv"}));
}

TEST(PhotoScanner, FileDateIsTheModificationTime)
{
    QTemporaryDir dir;
    touch(dir.filePath("a.JPG"));
    // A whole second in UTC, so the comparison depends neither on the time zone nor on how finely
    // the file system stores times.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    QFile file(dir.filePath("a.JPG"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    const QList<Photo> photos = PhotoScanner::scan(dir.path());
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.first().fileDate(), when);
}

TEST(PhotoScanner, BadEntriesArePassedOver)
{
    QTemporaryDir dir;
    touch(dir.filePath("good.JPG"));
    QDir(dir.path()).mkdir("folder.jpg");
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    // The name has a raw file's extension, but the link leads nowhere, so there is no file to
    // show.
    ASSERT_EQ(::symlink("nowhere.CR3", root + "dangling.CR3"), 0);
    ASSERT_EQ(::mkfifo(root + "pipe.jpg", 0600), 0);
    // These names are created with ::open because they are raw bytes: 0xff is never valid in
    // UTF-8, so that name could not pass through a QString unchanged. The line break and the tab
    // are control characters.
    for (const QByteArray &bad : {QByteArray("bad\xff.jpg"), QByteArray("line\nbreak.jpg"), QByteArray("tab\t.jpg")}) {
        const int fd = ::open(root + bad, O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // A link to a real photo does count, under its own name and with its own sidecar. This is the
    // counterpart to the dangling link above.
    ASSERT_EQ(::symlink("good.JPG", root + "alias.JPG"), 0);

    EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.path())), (QStringList{"alias.JPG xmp=alias.XMP", "good.JPG xmp=good.XMP"}));
    // A folder that does not exist gives an empty list here, just like one without photos.
    EXPECT_TRUE(PhotoScanner::scan(dir.filePath("missing")).isEmpty());
}

TEST(PhotoScanner, ListingIsInPlainNameOrder)
{
    QTemporaryDir dir;
    for (const char *file : {"b.jpg", "B.jpg", "a.jpg", ".hidden"})
        touch(dir.filePath(file));
    // Compares character codes, so "B" comes before "a" and "a" before "b". This differs from the
    // order of a scan, which sets letter case aside at first. Hidden files are left out.
    EXPECT_EQ(PhotoScanner::listing(dir.path()), (QStringList{dir.filePath("B.jpg"), dir.filePath("a.jpg"), dir.filePath("b.jpg")}));
    EXPECT_TRUE(PhotoScanner::listing(dir.filePath("missing")).isEmpty());
}

TEST(FolderListing, NetworkListingsAreCompletedUntilTheyAgree)
{
    // The second listing shows a file the first missed; the third agrees with it.
    QList<QStringList> later{{"b.jpg", "a.jpg", "c.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, {"never.jpg"}};
    int calls = 0;
    const QStringList settled = FolderListing::settle({"b.jpg", "a.jpg"}, [&]() -> std::optional<QStringList> { return later.at(calls++); });
    EXPECT_EQ(settled, (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(calls, 2);

    // Listings that keep changing are given up after three more; failures count as empty.
    calls = 0;
    const QStringList restless = FolderListing::settle({"a"}, [&]() -> std::optional<QStringList> {
        ++calls;
        // The first call gives "1", the second fails and the third gives "3". No two listings in a
        // row agree, so the result is everything seen so far, sorted, including the "a" that
        // appeared only at the start.
        return calls == 2 ? std::nullopt : std::optional<QStringList>(QStringList{QString::number(calls)});
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(restless, (QStringList{"1", "3", "a"}));
}

TEST(PhotoScanner, TreeScanLeavesOutSelectsFolders)
{
    QTemporaryDir dir;
    for (const char *file : {"top.JPG", "b10/x.JPG", "b9/y.JPG", "b9/deep/z.JPG", "Selects/s.JPG", "Selects/sub/t.JPG",
                             "Picks/p.JPG", ".hidden/h.JPG"})
        touch(dir.filePath(file));
    // "Selects" is left out without being set; this adds "Picks" to the names treated the same
    // way.
    SelectsFolders::setOtherNames({"Picks"});
    EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.path(), true)),
              (QStringList{"top.JPG xmp=top.XMP", "y.JPG xmp=y.XMP", "z.JPG xmp=z.XMP", "x.JPG xmp=x.XMP"}))
        << "the start first, then the folders in the file manager's order: b9, b9/deep, b10";
    // The rule applies to folders met below the start, not to the start itself: someone who opens
    // a Selects folder sees its photos and those of its subfolders.
    EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.filePath("Selects"), true)), (QStringList{"s.JPG xmp=s.XMP", "t.JPG xmp=t.XMP"}));
    EXPECT_EQ(describeScanned(PhotoScanner::scan(dir.path(), false)), QStringList{"top.JPG xmp=top.XMP"});
    // The names apply to the whole process, so they are cleared before other tests scan.
    SelectsFolders::setOtherNames({});
}

TEST(PhotoScanner, TreeScanProgressAndCancellation)
{
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i)
        QDir(dir.path()).mkpath(QString("f%1").arg(i));
    touch(dir.filePath("f0/a.JPG"));

    QList<int> reported;
    int asked = 0;
    // The counter never falls below zero, so this callback only counts the questions and never
    // cancels. This form of scan returns an optional, which keeps a cancelled scan apart from one
    // that found nothing.
    const auto photos = PhotoScanner::scan(dir.path(), true, [&] { return ++asked < 0; }, [&](int n) { reported.append(n); });
    ASSERT_TRUE(photos.has_value());
    EXPECT_EQ(photos->size(), 1);
    // Progress comes at every 25th folder; with 60 subfolders there is no further report after 50.
    EXPECT_EQ(reported, (QList<int>{25, 50}));

    // Asked once per enumerated item (60) and once per folder scan (61); cancelling at the
    // very last question still gives no result though every other folder was scanned.
    const int lastQuestion = asked;
    asked = 0;
    EXPECT_EQ(PhotoScanner::scan(dir.path(), true, [&] { return ++asked == lastQuestion; }), std::nullopt);
}

TEST(PhotoScanner, FolderVanishingMidScanIsPassedOver)
{
    QTemporaryDir dir;
    touch(dir.filePath("a/1.JPG"));
    touch(dir.filePath("b/2.JPG"));
    // The cancel callback serves as a way into the middle of the scan: it always answers false,
    // and its fifth call removes a folder that has already been enumerated.
    int asked = 0;
    const auto photos = PhotoScanner::scan(dir.path(), true, [&] {
        // Four items are enumerated (a, b and a photo in each); before the folders are
        // scanned, "b" goes away.
        if (++asked == 5) {
            EXPECT_TRUE(QDir(dir.filePath("b")).removeRecursively());
        }
        return false;
    });
    // A folder that disappears is treated as empty and not as a cancelled scan, so the photo in
    // "a" is still delivered.
    ASSERT_TRUE(photos.has_value());
    EXPECT_EQ(describeScanned(*photos), QStringList{"1.JPG xmp=1.XMP"});
}

TEST(PhotoScanner, HasPhotosBelow)
{
    QTemporaryDir dir;
    touch(dir.filePath("own.JPG"));
    EXPECT_FALSE(PhotoScanner::hasPhotos(dir.path(), 3, 200)) << "the folder itself is not scanned";
    // The photo lies two levels down. The second argument limits the depth, so 1 reaches only "a"
    // while 2 reaches "a/b". The third limits how many folders are looked at: 0 allows none, and 1
    // is used up by "a" before the photo is reached.
    touch(dir.filePath("a/b/deep.JPG"));
    EXPECT_FALSE(PhotoScanner::hasPhotos(dir.path(), 0, 200));
    EXPECT_FALSE(PhotoScanner::hasPhotos(dir.path(), 1, 200));
    EXPECT_TRUE(PhotoScanner::hasPhotos(dir.path(), 2, 200));
    EXPECT_FALSE(PhotoScanner::hasPhotos(dir.path(), 2, 0));
    EXPECT_FALSE(PhotoScanner::hasPhotos(dir.path(), 2, 1)) << "a and a/b make two folders";

    QTemporaryDir selects;
    touch(selects.filePath("Selects/x.JPG"));
    // The depth and the folder limit would both allow finding this photo; it is passed over
    // because of the folder's name.
    EXPECT_FALSE(PhotoScanner::hasPhotos(selects.path(), 3, 200));
}

TEST(PhotoScanner, WithoutCopiesDropsJpegsOfRawStemsAnywhere)
{
    // The photos are made from bare paths, with no files on disk. "/Y/A.jpg" goes because the raw
    // "/X/a.CR3" has its stem, with folder and letter case set aside. The PNG of that stem stays,
    // since only JPEG kinds count as copies, and b.jpg has no raw.
    const QList<Photo> photos{Photo("/X/a.CR3"), Photo("/Y/A.jpg"), Photo("/Y/b.jpg"), Photo("/Y/a.png")};
    QStringList kept;
    for (const Photo &photo : PhotoScanner::withoutCopies(photos))
        kept.append(photo.url());
    EXPECT_EQ(kept, (QStringList{"/X/a.CR3", "/Y/b.jpg", "/Y/a.png"}));

    // Without a raw file of their stem neither is a copy of the other, so both stay even though
    // the stems are equal.
    const QList<Photo> jpegsOnly{Photo("/Y/A.jpg"), Photo("/Y/A.heic")};
    EXPECT_EQ(PhotoScanner::withoutCopies(jpegsOnly).size(), 2);
}
