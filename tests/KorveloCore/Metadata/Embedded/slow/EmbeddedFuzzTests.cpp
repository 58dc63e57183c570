/*
 * Feeds randomly damaged JPEG, TIFF, HEIF, PSD and XMP data to the readers and editors of embedded
 * metadata. Intact samples are made or loaded once, and each round damages fresh copies of them.
 * Plain readers have their results dropped, since returning at all is the test, while the XMP
 * edits that are granted are applied and checked against the damaged input. Refusing to edit is a
 * valid answer. The seeds are fixed, so that a failing round can be met again.
 */
#include "KorveloCore/Metadata/Embedded/ExtendedXMP.h"
#include "KorveloCore/Metadata/Embedded/HeifItems.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/Metadata/Embedded/JpegXMP.h"
#include "KorveloCore/Metadata/Embedded/OrientationPatch.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Metadata/Embedded/TiffEdit.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The byte-level readers and editors of photo files fed damaged copies of real files:
// none may crash or read out of bounds, and whatever edit one still makes must pass the
// check that guards the swap.
namespace {

// Rounds of the whole-file test. The packet and document test divides this by 40 and runs 1000.
constexpr int rounds = 40000;

// Works on its own copy, so the caller's sample stays intact for the next round. It makes one to
// four changes, each on the result of the one before, and stops early when a truncation or removal
// has left no byte to pick.
QByteArray mutated(QByteArray bytes, QRandomGenerator &random)
{
    const int changes = 1 + int(random.bounded(4));
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(6)) {
        case 0:
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 1:
            bytes[at] = char(random.bounded(2) ? 0xFF : 0x00);
            break;
        case 2:
            bytes.truncate(at);
            break;
        case 3:
            // The upper bound is exclusive, so 1 to 39 copies of one byte go in.
            bytes.insert(at, QByteArray(int(random.bounded(1, 40)), char(random.bounded(256))));
            break;
        case 4:
            bytes.remove(at, qsizetype(random.bounded(1, 40)));
            break;
        default: // a length or offset field made to lie
            // Near the end, with fewer than four bytes left, this change does nothing. Padding the
            // hex text to eight digits gives exactly four bytes, so the size is kept: 0xAB becomes
            // 00 00 00 AB.
            if (at + 4 <= bytes.size())
                bytes.replace(at, 4, QByteArray::fromHex(QByteArray::number(random.generate(), 16).rightJustified(8, '0')));
            break;
        }
    }
    return bytes;
}

void exerciseJpeg(const QByteArray &jpeg, const QString &packet)
{
    JpegSegments::walk(jpeg);
    JpegXMP::packet(jpeg);
    PhotoshopResources::padded(jpeg);
    Provenance::jpegHasJUMBF(jpeg);
    if (const auto edit = JpegXMP::withPacket(jpeg, packet)) {
        const QByteArray edited = edit->edits.applied(jpeg);
        // A failed ASSERT leaves only this function, which is why the test's loop asks
        // HasFatalFailure after each round.
        ASSERT_TRUE(JpegXMP::isFaithful(jpeg, edited, edit->readBack));
    }
    if (const auto edits = OrientationPatch::patchJPEGInPlace(jpeg, 6)) {
        const QByteArray edited = edits->applied(jpeg);
        // An orientation patch may not touch the compressed picture.
        ASSERT_EQ(JpegSegments::scanData(edited), JpegSegments::scanData(jpeg));
    }
}

void exerciseTiff(const QByteArray &tiff, const QByteArray &packet)
{
    Provenance::tiffHasJUMBF(tiff);
    const auto structure = TiffStructure::at(tiff, 0, tiff.size());
    // With the header damaged there is no structure to read or edit.
    if (!structure)
        return;
    structure->chain();
    TiffEdit::xmp(*structure);
    if (const auto edit = TiffEdit::withXmp(*structure, packet)) {
        const QByteArray edited = edit->edits.applied(tiff);
        const auto after = TiffStructure::at(edited, 0, edited.size());
        ASSERT_TRUE(after);
        ASSERT_EQ(TiffEdit::xmp(*after), QByteArrayView(edit->readBack));
        
        ASSERT_TRUE(TiffEdit::sameContent(*structure, *after, {TiffEdit::xmpTag}));
    }
    // Collected but not applied: here only the walk to the orientation entry is exercised.
    ByteEdits edits;
    OrientationPatch::patchTIFF(*structure, 3, edits);
}

void exerciseHeif(const QByteArray &heif, const QByteArray &packet)
{
    Provenance::heifHasJUMBF(heif);
    HeifItems::data(heif, HeifItems::Kind::Exif);
    HeifItems::data(heif, HeifItems::Kind::Xmp);
    if (const auto edits = HeifItems::withData(heif, HeifItems::Kind::Xmp, packet)) {
        const QByteArray edited = edits->applied(heif);
        // The item has to return the very packet handed in; there is no separate readBack as for
        // JPEG and TIFF.
        ASSERT_EQ(HeifItems::data(edited, HeifItems::Kind::Xmp), packet);
        ASSERT_TRUE(HeifItems::sameContent(heif, edited, {HeifItems::Kind::Xmp}));
    }
}

} // namespace

TEST(EmbeddedFuzz, DamagedFilesNeverCrashAndEditsStayFaithful)
{
    QTemporaryDir dir;
    Fixtures::JpegFields jpegFields;
    jpegFields.xmp = Fixtures::xmpPacket({.rating = 2, .keywords = {QStringLiteral("a"), QStringLiteral("b")}});
    const QByteArray jpeg = TestFiles::contents(Fixtures::writeJpeg(dir.path(), QStringLiteral("a.jpg"), jpegFields));
    Fixtures::TiffFields tiffFields;
    tiffFields.xmp = jpegFields.xmp;
    const QByteArray tiff = TestFiles::contents(Fixtures::writeTiff(dir.path(), QStringLiteral("a.tif"), tiffFields));
    const QByteArray heif = TestFiles::contents(Fixtures::writeHeic(dir.path(), QStringLiteral("a.heic"), {.exif = QByteArray("Exif\0\0", 6) + tiff.left(200), .xmp = jpegFields.xmp}));
    const QByteArray extended = TestFiles::contents(QStringLiteral(KORVELO_CAMERA_SAMPLES "/ExtendedXMP.jpg"));
    const QString packet = QString::fromUtf8(Fixtures::xmpPacket({.rating = 5, .title = QStringLiteral("x")}));

    // One generator serves all four calls, so the damage in a round depends on the draws before
    // it. Reproducing round 500 means running from round 0 with the same seed.
    QRandomGenerator random(20240615);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        exerciseJpeg(mutated(jpeg, random), packet);
        exerciseJpeg(mutated(extended, random), packet);
        exerciseTiff(mutated(tiff, random), packet.toUtf8());
        exerciseHeif(mutated(heif, random), packet.toUtf8());
        if (HasFatalFailure())
            return;
    }
}

TEST(EmbeddedFuzz, DamagedPacketsAndDocumentsNeverCrash)
{
    // 3000 keywords of 24 characters make over 72000 bytes, more than the 65535 a JPEG segment can
    // hold, so the packet is one that needs splitting.
    const QString big = QString::fromUtf8(Fixtures::xmpPacket({.keywords = QStringList(3000, QStringLiteral("a keyword of some length"))}));
    const QByteArray document = TestFiles::contents(QStringLiteral(KORVELO_CAMERA_SAMPLES "/Photoshop.psd"));
    QRandomGenerator random(7);
    for (int round = 0; round < rounds / 40; ++round) {
        // Damage can break UTF-8 sequences; fromUtf8 puts replacement characters there, so the
        // text is odd but still a valid QString.
        const QString text = QString::fromUtf8(mutated(big.toUtf8(), random));
        if (const auto split = ExtendedXMP::split(text))
            ExtendedXMP::merged(split->standard, QString::fromUtf8(split->extension));
        // Runs even when the split was refused, with damaged text in both roles.
        ExtendedXMP::merged(text, text);
        const QByteArray damaged = mutated(document, random);
        PSD::findResource(damaged, 0, 0x0424);
        // Asks for 100 bytes more than the damaged document has.
        PSD::padded(damaged, damaged.size() + 100);
    }
}
