/*
 * Decides from a file's first bytes which still-picture container it holds, and accepts that
 * answer only when the extension allows it. The path-only lookup reads the head and hands it to
 * the overload that takes both. That one runs detection first and the extension check second, so
 * unrecognised content is refused whatever the name. The tables are constant, and calls share no
 * changing state.
 */
#include "KorveloCore/Imaging/PhotoSignature.h"

#include "KorveloCore/FileFormats/IsoBoxes.h"
#include "KorveloCore/Imaging/FileKinds.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <fcntl.h>

namespace PhotoSignature {

namespace {

struct Signature
{
    // An entry with a NUL byte must give its length: a view made from the literal alone ends at
    // the first NUL.
    QByteArrayView bytes;
    qsizetype offset;
    Kind kind;
};

// Olympus (IIRO, IIRS, MMOR) and Panasonic (IIU) RAW files are TIFF with a
// maker's own magic number; Exiv2 reads them as such.
const Signature signatures[] = {
    {QByteArrayView("\xFF\xD8\xFF"), 0, Kind::Jpeg},
    {QByteArrayView("II*\0", 4), 0, Kind::Tiff},
    {QByteArrayView("MM\0*", 4), 0, Kind::Tiff},
    {QByteArrayView("IIRO"), 0, Kind::Tiff},
    {QByteArrayView("IIRS"), 0, Kind::Tiff},
    {QByteArrayView("MMOR"), 0, Kind::Tiff},
    {QByteArrayView("IIU\0", 4), 0, Kind::Tiff},
    {QByteArrayView("ftypcrx "), 4, Kind::Cr3},
    {QByteArrayView("\x89PNG\r\n\x1A\n"), 0, Kind::Png},
    {QByteArrayView("8BPS"), 0, Kind::Psd},
    {QByteArrayView("HEAPCCDR"), 6, Kind::Crw},
    {QByteArrayView("FUJIFILMCCD-RAW"), 0, Kind::Raf},
    {QByteArrayView("\0MRM", 4), 0, Kind::Mrw},
    {QByteArrayView("FOVb"), 0, Kind::X3f},
    {QByteArrayView("IIII"), 0, Kind::PhaseOne},
    {QByteArrayView("MMMM"), 0, Kind::PhaseOne},
    {QByteArrayView("\xFF\x0A"), 0, Kind::Jxl},
    {QByteArrayView("\0\0\0\x0CJXL ", 8), 0, Kind::Jxl},
};

bool isWebP(QByteArrayView head)
{
    // Bytes 4 to 7 of a RIFF file hold its length, which varies, so this can't be one run of bytes
    // in the table.
    return head.size() >= 12 && head.first(4) == QByteArrayView("RIFF") && head.sliced(8, 4) == QByteArrayView("WEBP");
}

// A RAW extension admits every maker's RAW container, and JPEG: what a camera
// wrote is read whatever the container, and the readers treat a JPEG under a
// RAW name like any JPEG.
const QList<Kind> &rawKinds()
{
    static const QList<Kind> kinds
        = {Kind::Tiff, Kind::Cr3, Kind::Crw, Kind::Raf, Kind::Mrw, Kind::X3f, Kind::Jpeg, Kind::PhaseOne};
    return kinds;
}

const QHash<QString, Kind> &kindsByExtension()
{
    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("jpg"), Kind::Jpeg},
        {QStringLiteral("jpeg"), Kind::Jpeg},
        {QStringLiteral("heic"), Kind::Heif},
        {QStringLiteral("heif"), Kind::Heif},
        {QStringLiteral("hif"), Kind::Heif},
        {QStringLiteral("avif"), Kind::Heif},
        {QStringLiteral("png"), Kind::Png},
        {QStringLiteral("webp"), Kind::WebP},
        {QStringLiteral("psd"), Kind::Psd},
        {QStringLiteral("psb"), Kind::Psd},
        {QStringLiteral("tif"), Kind::Tiff},
        {QStringLiteral("tiff"), Kind::Tiff},
        {QStringLiteral("jxl"), Kind::Jxl},
    };
    return kinds;
}

} // namespace

std::optional<Kind> detected(QByteArrayView head)
{
    if (IsoBoxes::isHeif(head))
        return Kind::Heif;
    if (isWebP(head))
        return Kind::WebP;
    for (const Signature &signature : signatures) {
        // The size test must come first, as slicing past the end is not allowed: the CRW entry
        // needs 6 + 8 = 14 bytes, so a 10-byte head skips it.
        if (head.size() >= signature.offset + signature.bytes.size()
            && head.sliced(signature.offset, signature.bytes.size()) == signature.bytes)
            return signature.kind;
    }
    return std::nullopt;
}

bool fits(const QString &lowerExtension, Kind kind)
{
    // An extension listed here is settled here: a PNG named jpg is refused and never reaches the
    // looser rules below.
    if (const auto expected = kindsByExtension().constFind(lowerExtension); expected != kindsByExtension().constEnd())
        return kind == *expected;
    if (FileKinds::rawExtensions().contains(lowerExtension))
        return rawKinds().contains(kind);
    return !FileKinds::isPhotoExtension(lowerExtension);
}

std::optional<Kind> fittingKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // Sixteen bytes are wanted, not the hundreds of kilobytes the kernel would read ahead.
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_RANDOM);
    // The array read() returns lives until this call ends, so the view of it stays valid
    // throughout. A short file just gives a shorter head.
    return fittingKind(path, file.read(16));
}

std::optional<Kind> fittingKind(const QString &path, QByteArrayView head)
{
    const auto kind = detected(head);
    // suffix() is what follows the last dot, so "a.1.JPG" is held to "jpg".
    return kind && fits(QFileInfo(path).suffix().toLower(), *kind) ? kind : std::nullopt;
}

} // namespace PhotoSignature
