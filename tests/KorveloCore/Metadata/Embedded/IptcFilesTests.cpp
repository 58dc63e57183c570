/*
 * Tests how captions and ratings are written into photo files that hold their own metadata, and
 * into sidecars for those that don't. Most tests make a photo in a temporary folder, keep its
 * bytes, write through IPTC::write, writeEmbedded or rewriteEmbedded, then compare the file, its
 * backup and the folder with what was there before. A refused write has to leave the photo's bytes
 * as they were and report its reason as an XMP::WriteError, which writeError hands back. Where a
 * write succeeds, outside tools often read the result as well, so that a mistake shared by the
 * program's own reader and writer still shows.
 */
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/OwnWrites.h"
#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Files/FileSystemFaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/WriteErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QString headline = QStringLiteral("Headline");

// Each pair becomes a field that is set to a value. To clear a field, a test builds the set itself
// with std::nullopt in place of the value.
IPTC::Changes changes(std::initializer_list<std::pair<QString, QString>> values)
{
    IPTC::Changes set;
    for (const auto &[id, value] : values)
        set.insert(id, IPTC::Value(value));
    return set;
}

// The MD5 digest, in upper-case hexadecimal, of the Extended XMP that a JPEG's chunks carry.
QString extensionDigest(const QString &path)
{
    const QByteArray jpeg = TestFiles::contents(path);
    // The signature is 34 characters and a zero byte, 35 in all. After it come the 32-character
    // digest (to byte 67), the extension's full length (to 71) and this chunk's offset in the
    // extension (to 75), both four bytes big-endian; the chunk's data starts at 75.
    const QByteArrayView signature("http://ns.adobe.com/xmp/extension/\0", 35);
    // Keyed by offset, so the loop below joins the chunks in the extension's own order, whatever
    // order the segments have in the file.
    QMap<quint32, QByteArray> chunks;
    for (const JpegSegments::Segment &s : JpegSegments::walk(jpeg).segments) {
        const QByteArray payload = jpeg.mid(s.payloadOffset(), s.payloadSize());
        if (s.marker == JpegSegments::APP1 && payload.startsWith(signature))
            chunks.insert(qFromBigEndian<quint32>(payload.constData() + 71), payload.sliced(75));
    }
    QByteArray extension;
    for (const QByteArray &chunk : std::as_const(chunks))
        extension += chunk;
    // A null string stands for "no extension", as the digest of empty data would look like a real
    // one.
    return extension.isEmpty() ? QString() : QString::fromLatin1(QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray app11Manifest()
{
    const QByteArray uuid("c2pa\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    // The description box is 0x1E = 30 bytes long: 4 for the length, 4 for "jumd", 16 for the
    // UUID, 1 for the flags byte and 5 for the label with its closing zero. The flags byte is
    // added as a character of its own because the "c" of the label would be read as another
    // hexadecimal digit of the escape.
    const QByteArray jumd = QByteArray("\x00\x00\x00\x1E", 4) + "jumd" + uuid + '\x03' + "c2pa" + '\0';
    return JpegSegments::segment(JpegSegments::APP11, QByteArray("JP\x00\x01\x00\x00\x00\x01", 8) + QByteArray("\x00\x00\x00\x40", 4) + "jumb" + jumd
                                                          + QByteArray(20, 'm'));
}

// The photo files of each format that keeps its metadata inside, as cameras and
// Photoshop write them.
enum class Format { Jpeg, JpegWithoutXmp, Tiff, Heic, Photoshop };

struct FileKind
{
    const char *name;
    Format format;
};

// The names label failures and also serve as folder names in the test that writes all formats, so
// they have to differ from one another.
const FileKind kinds[] = {
    {"JPEG", Format::Jpeg}, {"JPEG without XMP", Format::JpegWithoutXmp}, {"TIFF", Format::Tiff},
    {"HEIC", Format::Heic}, {"PSD", Format::Photoshop},
};

class IptcFiles : public testing::Test
{
protected:
    // Runs even when an assertion ends a test early, so a test that allows captions in signed
    // files can't change the outcome of the tests after it.
    void TearDown() override { Defaults::standard().remove(QStringLiteral("captionSignedOriginals")); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString backupRoot() const { return m_dir.filePath(QStringLiteral("Sidecar backups")); }
    // The backup folder repeats the photo's whole absolute path, which brings its own leading
    // slash: /tmp/x/IMG_1.JPG has its backup at /tmp/x/Sidecar backups/tmp/x/IMG_1.JPG. Photos of
    // the same name in different folders therefore don't collide.
    QString backupOf(const QString &file) const { return backupRoot() + QFileInfo(file).absoluteFilePath(); }
    // Lists files with ".kv-" in their names, hidden ones included, directly in the folder and not
    // below it. A folder that doesn't exist gives an empty list too.
    QStringList leftovers(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kv-"));
    }

    // Makes one photo of the given format and returns its path. The file names differ between
    // formats, so all of them can lie in one folder. The rating and title go into the JPEG, TIFF
    // and HEIC fixtures; the JPEG without XMP and the Photoshop sample don't get them.
    QString photo(Format format, const QString &folder)
    {
        const Fixtures::XmpFields xmp{.rating = 3, .title = QStringLiteral("Ceremony")};
        switch (format) {
        case Format::Jpeg: {
            Fixtures::JpegFields fields;
            fields.xmp = Fixtures::xmpPacket(xmp);
            return Fixtures::writeJpeg(folder, QStringLiteral("IMG_1.JPG"), fields);
        }
        case Format::JpegWithoutXmp:
            return Fixtures::writeJpeg(folder, QStringLiteral("IMG_2.JPG"));
        case Format::Tiff: {
            Fixtures::TiffFields fields;
            fields.xmp = Fixtures::xmpPacket(xmp);
            return Fixtures::writeTiff(folder, QStringLiteral("IMG_3.TIF"), fields);
        }
        case Format::Heic:
            return Fixtures::writeHeic(folder, QStringLiteral("IMG_4.HEIC"), {.xmp = Fixtures::xmpPacket(xmp)});
        case Format::Photoshop:
            return ImageFiles::copySample(QStringLiteral("Photoshop.psd"), folder, QStringLiteral("IMG_5.PSD"));
        }
        return {};
    }

    QTemporaryDir m_dir;
};

} // namespace

// Only names are passed and no such files exist, so the answer has to come from the extension, in
// upper, lower or mixed case. A name without an extension counts as not embedding.
TEST(IptcEmbedding, KnowsWhichFilesKeepTheirMetadataInside)
{
    for (const char *name : {"IMG_1.JPG", "a.Tiff", "b.hif", "c.PSB", "d.jpeg", "e.heic"})
        EXPECT_TRUE(IPTC::embedsMetadata(QString::fromLatin1(name))) << name;
    for (const char *name : {"d.CR3", "e.dng", "f.png", "g.heif", "h"})
        EXPECT_FALSE(IPTC::embedsMetadata(QString::fromLatin1(name))) << name;
}

// Works in passes over all formats: make the files and record their state, query ExifTool, write,
// query ExifTool again, then compare file by file. The recording has to be finished before the
// first write, since the originals are replaced in place.
TEST_F(IptcFiles, WritesIntoEveryFormatWithoutTouchingItsImage)
{
    struct Written
    {
        const FileKind *kind;
        QString file;
        QByteArray old;
        QImage pixels;
        QByteArray scan;
    };
    QList<Written> written;
    for (const FileKind &kind : kinds) {
        const QString folder = path(QString::fromLatin1(kind.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = photo(kind.format, folder);
        // The Photoshop document is compared by its merged picture, the others by an outside
        // decoder. The scan data is recorded for every format but used for the two JPEG kinds
        // only.
        written.append({&kind, file, TestFiles::contents(file),
                        kind.format == Format::Photoshop ? PSD::mergedPicture(file, 0) : OutsideChecks::pixels(file),
                        OutsideChecks::jpegScan(file)});
    }
    QStringList files;
    for (const Written &w : std::as_const(written))
        files.append(w.file);
    const QStringList tags{QStringLiteral("XMP-photoshop:Headline"), QStringLiteral("XMP-dc:Subject")};
    // One query covers all files. Its reports are matched to the files by position, so this list
    // and the one of written files must keep the same order.
    const QList<OutsideChecks::Report> before = OutsideChecks::exiftool(files, tags);

    for (const Written &w : std::as_const(written)) {
        const Photo photo(w.file);
        IPTC::write(changes({{headline, QStringLiteral("First dance")}, {QStringLiteral("Keywords"), QStringLiteral("bride, groom")},
                             {QStringLiteral("Date Created"), QStringLiteral("2024-06-15")}}),
                    photo, backupRoot());
    }

    const QList<OutsideChecks::Report> after = OutsideChecks::exiftool(files, tags);
    for (qsizetype i = 0; i < written.size(); ++i) {
        const Written &w = written[i];
        const Format format = w.kind->format;
        SCOPED_TRACE(w.kind->name);
        // A new Photo is made for reading, so the values can't come from the object that was used
        // for writing.
        const Photo photo(w.file);
        const IPTC::Values values = IPTC::read(photo);
        EXPECT_EQ(values.value(headline), "First dance");
        EXPECT_EQ(values.value(QStringLiteral("Keywords")), "bride, groom");
        EXPECT_FALSE(values.contains(QStringLiteral("Date Created"))) << "dates go into sidecars only";
        EXPECT_FALSE(QFileInfo::exists(photo.sidecar())) << "no sidecar for a file that keeps its metadata inside";
        EXPECT_EQ(TestFiles::contents(backupOf(w.file)), w.old) << "a byte-for-byte copy of the file as it was";
        EXPECT_TRUE(leftovers(QFileInfo(w.file).absolutePath()).isEmpty());
        // The Photoshop document's legacy block takes the values too: its resources are
        // rebuilt, a write that is noted like every other.
        EXPECT_TRUE(OwnWrites::recent(w.file, 10));

        // The independent tools read the new values and the same picture.
        EXPECT_EQ(after[i].values.value(QStringLiteral("XMP-photoshop:Headline")), QStringLiteral("First dance"));
        EXPECT_EQ(after[i].values.value(QStringLiteral("XMP-dc:Subject")), QStringLiteral("bride, groom"));
        // Samples may draw warnings before they are touched; only a warning that wasn't there
        // before the write is a failure.
        for (const QString &warning : after[i].warnings)
            EXPECT_TRUE(before[i].warnings.contains(warning)) << qPrintable(warning);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(w.file));
        if (format == Format::Photoshop) {
            EXPECT_EQ(PSD::mergedPicture(w.file, 0), w.pixels);
        } else if (format == Format::Jpeg || format == Format::JpegWithoutXmp) {
            // An empty scan on both sides would compare equal and prove nothing, hence this check
            // first. The same holds for the null picture in the branch below.
            EXPECT_FALSE(w.scan.isEmpty());
            EXPECT_EQ(OutsideChecks::jpegScan(w.file), w.scan) << "jpegtran copies the same scans";
        } else {
            EXPECT_FALSE(w.pixels.isNull());
            EXPECT_EQ(OutsideChecks::pixels(w.file), w.pixels);
        }
    }
}

// One write reaches two places: the RAW file's sidecar takes all the fields, the companion JPEG
// takes the headline but not the date, and the RAW file itself keeps its bytes.
TEST_F(IptcFiles, ARawWithACompanionGetsBoth)
{
    const QString raw = ImageFiles::copySample(QStringLiteral("CanonRaw.cr3"), m_dir.path(), QStringLiteral("IMG_7.CR3"));
    const QString jpeg = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_7.JPG"));
    Photo photo(raw);
    photo.setCompanionJPEG(jpeg);
    const QByteArray rawBytes = TestFiles::contents(raw);

    IPTC::write(changes({{headline, QStringLiteral("Toast")}, {QStringLiteral("Date Created"), QStringLiteral("2024-06-15")}}), photo,
                backupRoot());

    const IPTC::Values sidecar = IPTC::read(photo);
    EXPECT_EQ(sidecar.value(headline), "Toast");
    EXPECT_EQ(sidecar.value(QStringLiteral("Date Created")), "2024-06-15");
    const IPTC::Values companion = IPTC::readEmbedded(jpeg);
    EXPECT_EQ(companion.value(headline), "Toast");
    EXPECT_FALSE(companion.contains(QStringLiteral("Date Created")));
    EXPECT_EQ(TestFiles::contents(raw), rawBytes) << "a RAW file is never rewritten";

    // Read from the sidecar alone: without one, nothing, whatever the companion holds.
    QFile::remove(photo.sidecar());
    EXPECT_TRUE(IPTC::read(photo).isEmpty());
}

TEST_F(IptcFiles, AnUnchangedPacketLeavesTheFileAlone)
{
    const ColorClasses classes(ColorClasses::pm6Qel().names(), false);
    Fixtures::JpegFields fields;
    // The packet is made with the very patch that the rewrite below applies again, so the second
    // patch has nothing left to change and returns the text it was given.
    fields.xmp = XMP::patch(XMP::emptyPacket(), {3, 2, true}, QStringLiteral("000001"), classes).toUtf8();
    const QString file = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_8.JPG"), fields);
    const QByteArray old = TestFiles::contents(file);
    const QDateTime modified = QFileInfo(file).lastModified();

    IPTC::rewriteEmbedded(file, backupRoot(), true, [&](const QString &text) {
        return XMP::patch(text, {3, 2, true}, QStringLiteral("000001"), classes);
    });

    EXPECT_EQ(TestFiles::contents(file), old);
    // Equal bytes alone would not reveal a rewrite with the same content; the unchanged time and
    // the absence of a backup folder do.
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(backupRoot()));
}

TEST_F(IptcFiles, TheSafetyCopyIsMadeOnceAndNeverReplaced)
{
    const QString file = photo(Format::Jpeg, m_dir.path());
    const QByteArray first = TestFiles::contents(file);
    IPTC::writeEmbedded(changes({{headline, QStringLiteral("One")}}), file, backupRoot());
    IPTC::writeEmbedded(changes({{headline, QStringLiteral("Two")}}), file, backupRoot());
    // The backup has to hold the bytes from before the first write. Had the second write replaced
    // it, it would contain the headline "One" and the original would be lost.
    EXPECT_EQ(TestFiles::contents(backupOf(file)), first);
    EXPECT_TRUE(leftovers(QFileInfo(backupOf(file)).absolutePath()).isEmpty());

    // A copy that can't be made stops the rewrite before the photo is touched.
    const QString other = Fixtures::writeJpeg(m_dir.path(), QStringLiteral("IMG_9.JPG"));
    const QByteArray before = TestFiles::contents(other);
    // An ordinary file in the place of the backup folder makes it impossible to create folders
    // below it, so the copy fails whatever rights the test runs with.
    TestFiles::put(m_dir.filePath(QStringLiteral("not a folder")), "x");
    const auto error = writeError([&] {
        IPTC::writeEmbedded(changes({{headline, QStringLiteral("Three")}}), other, m_dir.filePath(QStringLiteral("not a folder")));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::BackupFailed);
    EXPECT_EQ(TestFiles::contents(other), before);
}

// A photo's first version is its own file, given the backup's name where both lie on one
// disk that links, and that name flushed while the photo still has it: nothing is copied,
// and the photo is a file of its own again once its rewrite is in place. Where no link can
// be made there, the first version is a copy of the same bytes.
TEST_F(IptcFiles, TheFirstVersionIsThePhotosOwnFileWhereItCanBeLinked)
{
    // 0 lets the link be made; the other two make it fail with the error for a different disk
    // (EXDEV) or for a link that isn't permitted (EPERM), after which the copy has to take over.
    for (const int refusal : {0, EXDEV, EPERM}) {
        SCOPED_TRACE(refusal);
        const QString folder = path(QStringLiteral("links refused with %1").arg(refusal));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = photo(Format::Jpeg, folder);
        const QByteArray first = TestFiles::contents(file);
        struct stat before = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        const QString backupFolder = QFileInfo(backupOf(file)).absolutePath();
        bool flushedWhileThePhotoHadIt = false;
        // Watches for the flush of the backup's folder. If the backup's name exists by then and
        // the photo's path still leads to its first inode, the new version hasn't been renamed
        // into place yet. The order matters: a crash after the rename but before this flush could
        // leave the photo changed and its backup's name missing.
        const FileSystemFaults::Scope faults({.linkRefusal = refusal, .observe = [&](FileSystemFaults::Call call, const QString &flushed) {
            struct stat now = {};
            if (call == FileSystemFaults::Call::fsync && flushed == backupFolder && QFileInfo::exists(backupOf(file))
                && ::stat(QFile::encodeName(file).constData(), &now) == 0)
                flushedWhileThePhotoHadIt = now.st_ino == before.st_ino;
        }});

        IPTC::writeEmbedded(changes({{headline, QStringLiteral("One")}}), file, backupRoot());

        EXPECT_EQ(IPTC::readEmbedded(file).value(headline), "One");
        EXPECT_EQ(TestFiles::contents(backupOf(file)), first);
        struct stat backup = {}, photo = {};
        ASSERT_EQ(::stat(QFile::encodeName(backupOf(file)).constData(), &backup), 0);
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &photo), 0);
        EXPECT_EQ(backup.st_ino == before.st_ino, refusal == 0) << "linked where it can be, else copied";
        EXPECT_TRUE(flushedWhileThePhotoHadIt) << "the backup's name is flushed before the rename";
        // While linked, both names share one inode, so writing into the photo in place would
        // change the backup too. The rewrite must give the photo a new inode, after which the
        // backup's is left with a single name.
        EXPECT_NE(photo.st_ino, backup.st_ino);
        EXPECT_EQ(backup.st_nlink, 1u);
        EXPECT_TRUE(leftovers(folder).isEmpty());
        EXPECT_TRUE(leftovers(QFileInfo(backupOf(file)).absolutePath()).isEmpty());
    }
}

// Goes through the four combinations of the setting and the metadata flag. Only a metadata write
// with the setting on succeeds; the other three are refused as signed and must leave the file
// alone.
TEST_F(IptcFiles, SignedFilesAreCaptionedOnlyWhenAllowed)
{
    const QByteArray plain = TestFiles::contents(photo(Format::Jpeg, m_dir.path()));
    const QString file = path(QStringLiteral("SIGNED.JPG"));
    // The manifest goes in right behind the two-byte start marker, ahead of the other segments.
    TestFiles::put(file, plain.left(2) + app11Manifest() + plain.mid(2));
    const QByteArray old = TestFiles::contents(file);
    // Tries to set a rating of 5 without a backup folder and returns the error, if there is one.
    // The flag tells the rewrite whether the change is one of metadata.
    const auto rating = [&](bool metadata) {
        return writeError([&] {
            IPTC::rewriteEmbedded(file, std::nullopt, metadata, [](const QString &text) {
                return XMP::patch(text, {5, 0, false}, QStringLiteral("000001"), ColorClasses::current());
            });
        });
    };

    auto error = rating(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::Signed);
    EXPECT_EQ(TestFiles::contents(file), old);
    error = rating(false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::Signed);

    Defaults::standard().setValue(QStringLiteral("captionSignedOriginals"), true);
    error = rating(false);
    ASSERT_TRUE(error) << "a crop never touches a signed file";
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::Signed);
    EXPECT_EQ(TestFiles::contents(file), old);
    EXPECT_FALSE(rating(true));
    EXPECT_EQ(XMP::read(*IPTC::embeddedXMP(file), ColorClasses::current()).rating, 5);
}

TEST_F(IptcFiles, LegacyIptcValuesAreReadAndACleanedFieldStaysClean)
{
    const QString file = ImageFiles::copySample(QStringLiteral("IPTC.jpg"), m_dir.path());
    IPTC::Values values = IPTC::readEmbedded(file);
    EXPECT_EQ(values.value(headline), "No headline");
    EXPECT_EQ(values.value(QStringLiteral("Description/Caption")), "A witty caption");

    // No value means that the field is to be cleared. The sample's headline comes from the legacy
    // block, so it has to be gone from there too or be overruled; otherwise reading the file again
    // would bring it back. The caption and keywords, which aren't named, have to survive.
    IPTC::writeEmbedded({{headline, std::nullopt}}, file, std::nullopt);

    values = IPTC::readEmbedded(file);
    EXPECT_FALSE(values.contains(headline));
    EXPECT_EQ(values.value(QStringLiteral("Description/Caption")), "A witty caption");
    EXPECT_EQ(values.value(QStringLiteral("Keywords")), "ExifTool, Test, IPTC");
}

TEST_F(IptcFiles, FilesThatCannotBeRewrittenStayAsTheyWere)
{
    const QByteArray jpeg = TestFiles::contents(photo(Format::Jpeg, m_dir.path()));
    // The fixture's first segment is its Exif segment. Two bytes of marker come before the length,
    // so offset + 2 is the length's high byte, and 0x7F there claims at least 0x7F00 = 32,512
    // bytes.
    const auto exif = JpegSegments::walk(jpeg).segments.first();
    QByteArray lying = jpeg;
    lying[exif.offset + 2] = char(0x7F); // the Exif segment claims more than the file holds
    QByteArray badPacket = jpeg;
    // The replacement is as long as the original, so the segment's length stays right and only the
    // XML is broken: the opening tag no longer matches its closing tag.
    badPacket.replace("<x:xmpmeta", "<x:xmpmetX");
    QByteArray tiffLying = TestFiles::contents(photo(Format::Tiff, m_dir.path()));
    // Bytes 4 to 7 of a TIFF hold the offset of the first directory. Four equal bytes give the
    // same number, 2,139,062,143, in either byte order.
    tiffLying.replace(4, 4, "\x7F\x7F\x7F\x7F"); // IFD0 far beyond the end
    QByteArray heicLying = TestFiles::contents(photo(Format::Heic, m_dir.path()));
    const auto boxes = *IsoBoxes::children(heicLying, 0, heicLying.size());
    heicLying.replace(IsoBoxes::find(boxes, "meta")->offset, 4, "\x00\x10\x00\x00"); // more than the file holds

    const struct
    {
        const char *name;
        const char *file;
        QByteArray bytes;
        XMP::WriteError::Reason reason;
    } cases[] = {
        {"not an image", "TEXT.JPG", "just some text", XMP::WriteError::Reason::WouldBreakFile},
        {"JPEG segment that lies", "LIE.JPG", lying, XMP::WriteError::Reason::WouldBreakFile},
        {"TIFF directory that lies", "LIE.TIF", tiffLying, XMP::WriteError::Reason::WouldBreakFile},
        {"HEIF box that lies", "LIE.HEIC", heicLying, XMP::WriteError::Reason::WouldBreakFile},
        {"packet that no longer parses", "BROKEN.JPG", badPacket, XMP::WriteError::Reason::NotXMP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.file));
        TestFiles::put(file, c.bytes);
        const auto error = writeError([&] { IPTC::writeEmbedded(changes({{headline, QStringLiteral("x")}}), file, backupRoot()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), c.reason);
        EXPECT_EQ(TestFiles::contents(file), c.bytes);
        // The refusal has to come before the backup is made, so a file that can't be written
        // leaves no copy behind.
        EXPECT_FALSE(QFileInfo::exists(backupOf(file)));
    }
    EXPECT_TRUE(leftovers(m_dir.path()).isEmpty());
}

TEST_F(IptcFiles, ReadOnlyAndFullDisksLeaveEveryFormatAlone)
{
    // A small disk of its own can be filled and made read-only without harm to the machine.
    // Mounting may not be possible where the tests run, and then the test is skipped.
    TmpfsMount volume(1024 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << qPrintable(volume.reason());
    struct Before
    {
        QString file;
        QByteArray bytes;
    };
    QList<Before> files;
    for (const FileKind &kind : kinds) {
        const QString file = photo(kind.format, volume.path());
        files.append({file, TestFiles::contents(file)});
    }
    // Fill the disk, leaving less than any of the rewrites needs.
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // QFile buffers what it is given, so a write can succeed with no room left on the disk.
    // Flushing after each block brings the failure out, and the loop ends at the first block that
    // doesn't fit.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    const QString large = QString(20000, QLatin1Char('w')); // more than any in-place room
    for (const Before &before : files) {
        SCOPED_TRACE(qPrintable(QFileInfo(before.file).fileName()));
        // No backup folder is given, so the error comes from rewriting the photo and not from
        // copying it.
        const auto error = writeError([&] { IPTC::writeEmbedded(changes({{headline, large}}), before.file, std::nullopt); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::FileFailed);
        EXPECT_EQ(error->error(), ENOSPC);
        EXPECT_EQ(TestFiles::contents(before.file), before.bytes);
    }
    // A new version that was begun and ran out of room must have been removed again.
    EXPECT_TRUE(leftovers(volume.path()).isEmpty());

    // The filler is still there, so the disk is now both full and read-only, and the second reason
    // is the one that has to be reported.
    ASSERT_TRUE(volume.remountReadOnly()) << qPrintable(volume.reason());
    for (const Before &before : files) {
        SCOPED_TRACE(qPrintable(QFileInfo(before.file).fileName()));
        const auto error = writeError([&] { IPTC::writeEmbedded(changes({{headline, large}}), before.file, std::nullopt); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
        EXPECT_EQ(TestFiles::contents(before.file), before.bytes);
    }
}

TEST_F(IptcFiles, ImmutablePhotosAreRefused)
{
    const QString file = photo(Format::Heic, m_dir.path());
    const QByteArray old = TestFiles::contents(file);
    // Setting the flag takes privileges and a file system that knows it, so a refusal skips the
    // test instead of failing it.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    const auto error = writeError([&] { IPTC::writeEmbedded(changes({{headline, QStringLiteral("x")}}), file, backupRoot()); });
    // The flag is taken off before the first assertion: a failed ASSERT returns at once, and an
    // immutable file would keep the temporary folder from being deleted.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_EQ(TestFiles::contents(file), old);
    EXPECT_FALSE(QFileInfo::exists(backupOf(file))) << "nothing is copied for a write that can't happen";
}

TEST_F(IptcFiles, ALargePacketTravelsAsExtendedXmp)
{
    const QString file = photo(Format::Jpeg, m_dir.path());
    QStringList keywords;
    // Fewer than the 1,000 items ExifTool reads of one list.
    for (int i = 0; i < 990; ++i)
        keywords.append(QStringLiteral("guest %1 at the long table by the garden window").arg(i, 3, 10, QLatin1Char('0')));
    // Each keyword has 48 characters, so 990 of them make 47,520 before any markup is added, while
    // one JPEG segment holds at most 65,533 bytes behind its length field. The zero-padded numbers
    // make every keyword different, so a lost, doubled or misplaced one shows in the comparison.
    IPTC::writeEmbedded({{QStringLiteral("Keywords"), IPTC::Value::fromItems(keywords)}}, file, std::nullopt);

    const QStringList read = IPTC::readItems(*IPTC::embeddedXMP(file)).value(QStringLiteral("Keywords"));
    EXPECT_EQ(read.size(), keywords.size());
    EXPECT_EQ(read.first(), keywords.first());
    EXPECT_EQ(read.last(), keywords.last());
    EXPECT_EQ(read, keywords);
    // ExifTool joins a list with a comma and a space; the keywords contain no commas, so the
    // joined text is unambiguous. The title was in the packet before and has to survive.
    EXPECT_EQ(OutsideChecks::exiftool(file, QStringLiteral("XMP-dc:Subject")), keywords.join(QStringLiteral(", ")));
    EXPECT_EQ(OutsideChecks::exiftool(file, QStringLiteral("XMP-dc:Title")), QStringLiteral("Ceremony"));
}

// A file whose packet names its Extended XMP keeps naming it after a write, by the digest of
// the extension that the write stored.
TEST_F(IptcFiles, AnIptcWriteKeepsTheExtendedXmpNamed)
{
    const QString file = ImageFiles::copySample(QStringLiteral("ExtendedXMP.jpg"), m_dir.path());
    const QString note = QStringLiteral("XMP-xmpNote:HasExtendedXMP");
    const QStringList tags{note, QStringLiteral("XMP-pdf:Author"), QStringLiteral("XMP-pdf:Producer"), QStringLiteral("XMP-photoshop:Headline")};
    // The sample has to name its extension by the digest computed here; otherwise the comparison
    // after the write would rest on a wrong calculation.
    ASSERT_EQ(OutsideChecks::exiftool({file}, tags).first().values.value(note), extensionDigest(file)) << "the sample as ExifTool reads it";

    IPTC::writeEmbedded(changes({{headline, QStringLiteral("First dance")}}), file, std::nullopt);

    // Computed again from the written file, since the write may store a different extension and
    // the packet has to name that one.
    const QString digest = extensionDigest(file);
    // Without an extension the digest is empty, and so is a note that ExifTool doesn't find; the
    // two would compare equal, so this has to stop the test first.
    ASSERT_FALSE(digest.isEmpty()) << "the extension is still there";
    const OutsideChecks::Report after = OutsideChecks::exiftool({file}, tags).first();
    EXPECT_EQ(after.values.value(note), digest);
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-pdf:Author")), QStringLiteral("PhilToo")) << "read from the extension";
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-pdf:Producer")), QStringLiteral("Just ExifTool again"));
    EXPECT_EQ(after.values.value(QStringLiteral("XMP-photoshop:Headline")), QStringLiteral("First dance"));
    // A second independent reader has to accept the file without errors and find the same digest
    // and headline.
    const OutsideChecks::Exiv2Xmp exiv2 = OutsideChecks::exiv2Xmp(file);
    EXPECT_EQ(exiv2.errors, QStringList());
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.xmpNote.HasExtendedXMP")), digest);
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.photoshop.Headline")), QStringLiteral("First dance"));
    EXPECT_EQ(IPTC::readEmbedded(file).value(headline), QStringLiteral("First dance"));
}
