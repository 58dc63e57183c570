#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QIODevice>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

// Photoshop documents (.psd, .psb): their image resources, where the XMP packet lives
// (resource 0x0424) in place of a sidecar, and their merged picture. No state, any
// thread; writers of one document are serialised by their callers (XMP::fileLock()).
namespace PSD {

// "psd" and "psb", compared with a file name's lower-cased extension.
const QSet<QString> &extensions();
bool isPSD(const QString &path);

// Where one image resource lies, as file offsets.
struct Block
{
    qint64 dataOffset = 0;
    qint64 dataSize = 0;
    qint64 start = 0; // the block's signature
    qint64 end = 0;   // the next block's start
};

// The image-resources section of a document.
struct Resources
{
    qint64 lengthOffset = 0; // the section's 32-bit length field: 30 + colour-mode data length
    qint64 length = 0;
    std::optional<Block> xmp; // the last 0x0424 block
};

// The section read from an open document; absent when the file is no Photoshop
// document (signature "8BPS", version 1 or 2), the section is 512 MiB or more, or a read
// falls short. A writer reports that absence as a file it would break.
std::optional<Resources> resources(QIODevice &file);

// The blocks of a section's bytes that lie at file offset `sectionOffset`: the walk
// stops at an unknown signature or a block that would end beyond the section. Pure.
std::optional<Block> findResource(QByteArrayView section, qint64 sectionOffset, quint16 id);

// The document's image-resource section as stored (its blocks, without the length field);
// absent as for resources(), or when the file can't be read.
std::optional<QByteArray> resourceSection(const QString &path);

// The document's XMP packet; absent when the file can't be read, is no Photoshop
// document, has no XMP resource or the packet is not valid UTF-8.
std::optional<QString> xmp(const QString &path);

// ---- writing the XMP packet (PSD_Write.cpp; its padding, pure, in PSD_Padding.cpp) ----

// A packet brought to exactly `length` bytes: a line feed and padding (blanks, every
// 100th a line feed) before its "<?xpacket end" trailer, whitespace there replaced. The
// bytes unchanged when they already have that length; absent when there is no trailer or
// the packet is too long. Pure.
std::optional<QByteArray> padded(QByteArrayView packet, qint64 length);

// Stores `text` as the document's XMP packet: over the old one in place when padding
// brings it to the old size (nothing else of the file is written), otherwise by rebuilding
// the document through a hidden temporary, checked before it replaces the document, with
// 2,048 bytes of padding for later edits. Text without a packet trailer is wrapped in the
// standard header and trailer first. With `section` (the document's resourceSection(),
// other resources in it edited) the document is rebuilt with that section, the packet in
// it. Throws XMP::WriteError: wouldBreakFile for text that is not well-formed XMP, a file
// that is no Photoshop document or has a damaged resource section, and a result that does
// not read back; readOnly and fileFailed as file errors.
void setXMP(const QString &path, const QString &text, const std::optional<QByteArray> &section = std::nullopt);

// The merged picture Photoshop stores after the layers (8- or 16-bit grey, RGB or CMYK,
// raw or run-length coded), scaled so its long side is at most `maxPixel` (0: no limit).
QImage mergedPicture(const QString &path, int maxPixel);

// Pure steps over a whole document's bytes: the picture's declared size, and every
// `step`-th row and column of the merged picture, so a thumbnail of a large document
// never builds the full picture.
std::optional<QSize> pictureSize(QByteArrayView document);
QImage mergedPicture(QByteArrayView document, int step = 1);

} // namespace PSD
