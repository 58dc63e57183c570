/*
 * Checks how PhotoSignature settles what a picture file is. detected() looks at leading bytes
 * alone, fits() says whether a kind may appear under an extension, and fittingKind() does both for
 * a file on disk. The first two are driven by tables of bytes and of pairs, and the third by
 * sample files copied under true and misleading names.
 */
#include "KorveloCore/Imaging/PhotoSignature.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = PhotoSignature::Kind;

TEST(PhotoSignature, TellsEachPictureKindByItsLeadingBytes)
{
    const struct
    {
        const char *name;
        // Lengths are passed along because these heads contain zero bytes, at which the
        // constructor would otherwise stop. Box sizes before "ftyp" are octal, since a hexadecimal
        // escape would take the following f as one more digit.
        QByteArray head;
        // Empty where no picture kind is recognised. HEIF, CR3, MP4 and QuickTime heads share the
        // "ftyp" mark, so the four letters after it decide; RIFF files are likewise told apart by
        // the name at byte 8.
        std::optional<Kind> kind;
    } rows[] = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE1\0\0", 6), Kind::Jpeg},
        {"tiff little-endian", QByteArray("II*\0\x08\0\0\0", 8), Kind::Tiff},
        {"tiff big-endian", QByteArray("MM\0*\0\0\0\x08", 8), Kind::Tiff},
        {"olympus raw", QByteArray("IIRO\x08\0\0\0", 8), Kind::Tiff},
        {"panasonic raw", QByteArray("IIU\0\x18\0\0\0", 8), Kind::Tiff},
        {"heic", QByteArray("\0\0\0\030ftypheic\0\0\0\0", 16), Kind::Heif},
        {"heif by mif1", QByteArray("\0\0\0\034ftypmif1\0\0\0\0", 16), Kind::Heif},
        {"canon cr3", QByteArray("\0\0\0\030ftypcrx \0\0\0\x01", 16), Kind::Cr3},
        {"png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0D", 12), Kind::Png},
        {"webp", QByteArray("RIFF\x42\x02\0\0WEBPVP8X", 16), Kind::WebP},
        {"riff that is no webp", QByteArray("RIFF\x42\x02\0\0AVI LIST", 16), std::nullopt},
        {"photoshop", QByteArray("8BPS\0\x01", 6), Kind::Psd},
        {"canon crw", QByteArray("II\x1A\0\0\0HEAPCCDR", 14), Kind::Crw},
        {"fujifilm raf", QByteArray("FUJIFILMCCD-RAW "), Kind::Raf},
        {"mp4", QByteArray("\0\0\0\030ftypisom\0\0\x02\0", 16), std::nullopt},
        {"quicktime ftyp", QByteArray("\0\0\0\024ftypqt  \0\0\0\0", 16), std::nullopt},
        {"quicktime moov first", QByteArray("\0\0\x0F\x17moov\0\0\0\x6Cmvhd", 16), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"short jpeg", QByteArray("\xFF\xD8"), std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PhotoSignature::detected(row.head), row.kind) << row.name;
}

TEST(PhotoSignature, AdmitsOnlyTheKindAnExtensionNames)
{
    const struct
    {
        const char *extension;
        Kind kind;
        // An extension may admit more than one kind: cr2 takes both Tiff and Jpeg. The movie
        // extensions refuse the picture kinds tried here, while an empty extension lets Tiff pass.
        bool fits;
    } rows[] = {
        {"jpg", Kind::Jpeg, true},
        {"jpg", Kind::Heif, false},
        {"heic", Kind::Heif, true},
        {"hif", Kind::Heif, true},
        {"heic", Kind::Jpeg, false},
        {"cr3", Kind::Cr3, true},
        {"cr3", Kind::Heif, false},
        {"cr2", Kind::Tiff, true},
        {"cr2", Kind::Jpeg, true},
        {"nef", Kind::Tiff, true},
        {"orf", Kind::Tiff, true},
        {"raf", Kind::Raf, true},
        {"raf", Kind::Png, false},
        {"crw", Kind::Crw, true},
        {"iiq", Kind::PhaseOne, true},
        {"png", Kind::Png, true},
        {"png", Kind::Jpeg, false},
        {"psd", Kind::Psd, true},
        {"webp", Kind::WebP, true},
        {"tif", Kind::Tiff, true},
        {"mp4", Kind::Jpeg, false},
        {"mov", Kind::Heif, false},
        {"insv", Kind::Jpeg, false},
        {"thm", Kind::Jpeg, true},
        {"x3f", Kind::X3f, true},
        {"", Kind::Tiff, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PhotoSignature::fits(QString::fromLatin1(row.extension), row.kind), row.fits)
            << row.extension << " " << int(row.kind);
}

TEST(PhotoSignature, ReadsTheFileAndItsExtension)
{
    QTemporaryDir dir;
    // The capital extension checks that case makes no difference.
    const QString jpeg = ImageFiles::copySample(QStringLiteral("Canon.jpg"), dir.path(), QStringLiteral("a.JPG"));
    const QString renamedJpeg
        = ImageFiles::copySample(QStringLiteral("Canon.jpg"), dir.path(), QStringLiteral("a.png"));
    const QString movie = ImageFiles::copySample(QStringLiteral("QuickTime.mov"), dir.path(), QStringLiteral("b.jpg"));
    EXPECT_EQ(PhotoSignature::fittingKind(jpeg), PhotoSignature::Kind::Jpeg);
    // The bytes are still a JPEG's, but the name says PNG, so the two together give no kind. A
    // movie named .jpg and a file that does not exist end the same way, without an error to
    // handle.
    EXPECT_FALSE(PhotoSignature::fittingKind(renamedJpeg));
    EXPECT_FALSE(PhotoSignature::fittingKind(movie));
    EXPECT_FALSE(PhotoSignature::fittingKind(dir.filePath(QStringLiteral("missing.jpg"))));
}

} // namespace
