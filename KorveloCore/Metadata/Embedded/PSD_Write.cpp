/*
 * Stores an XMP packet in a Photoshop document by one of two routes. When the document already has
 * a packet and the caller brings no new resource section, the text is padded to the old packet's
 * size and written over it in the open file. Otherwise the document is rebuilt in a temporary: the
 * bytes before the resource section are copied, a new length and section written, the rest copied,
 * and the result renamed over the document once it checks out. Both routes read the packet back
 * and throw when it differs.
 */
#include "KorveloCore/FileFormats/PSD.h"

#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpLog.h"
#include "Platform/Files/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace PSD {

namespace {

// Spare bytes asked for around a rebuilt packet, so that a later, somewhat longer text can still
// take the in-place route.
constexpr qint64 packetRoom = 2048;
constexpr qint64 copyPiece = 8 * 1024 * 1024;
constexpr quint16 xmpResource = 0x0424;
const QByteArrayView trailerStart("<?xpacket end");

QByteArray packetHeader()
{
    return QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
}

QByteArray packetTrailer()
{
    return QByteArrayLiteral("\n<?xpacket end=\"w\"?>");
}

QByteArray be32(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// The resource block of a packet: signature, id, an empty name with its pad byte, the
// length, the packet and a pad byte when the length is odd.
QByteArray xmpBlock(const QByteArray &packet)
{
    // The length counts the packet without its pad byte: a packet of 5 bytes gives a length field
    // of 5 and a block of 12 + 5 + 1 = 18 bytes.
    QByteArray block = QByteArrayLiteral("8BIM\x04\x24\x00\x00") + be32(quint32(packet.size())) + packet;
    if (packet.size() % 2 != 0)
        block += '\0';
    return block;
}

// Qt's file classes keep no errno; the value the failing call left is the best there is.
[[noreturn]] void fileFailed(const QString &path)
{
    throw XMP::WriteError::fileFailed(path, errno ? errno : EIO);
}

// `packet` must already have the size of the old packet's data, since nothing after it is moved.
void writeInPlace(const QString &path, QFile &file, const Block &xmp, const QByteArray &packet)
{
    const int fd = file.handle();
    qint64 done = 0;
    while (done < packet.size()) {
        const ssize_t written = ::pwrite(fd, packet.constData() + done, size_t(packet.size() - done), xmp.dataOffset + done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure too, or the loop would never end.
        if (written <= 0)
            fileFailed(path);
        done += written;
    }
    if (const int error = AtomicFile::syncData(fd))
        throw XMP::WriteError::fileFailed(path, error);
    file.close();
    if (PSD::xmp(path) != QString::fromUtf8(packet)) {
        qCWarning(lcXmp) << "A Photoshop packet written in place read back differently:" << path;
        throw XMP::WriteError::wouldBreakFile(path);
    }
}

// Copies `length` bytes of `from` at its position into the rewrite, a piece at a time.
void copyInto(PhotoRewrite &rewrite, QFile &from, qint64 length, const QString &path)
{
    QByteArray piece;
    while (length > 0) {
        piece = from.read(std::min(length, copyPiece));
        // Bytes are still owed here, so an empty read is an error or a file that became shorter.
        if (piece.isEmpty())
            fileFailed(path);
        rewrite.write(piece);
        length -= piece.size();
    }
}

// Whether two files hold the same bytes from their positions to their ends.
bool sameTail(QFile &a, qint64 fromA, QFile &b, qint64 fromB)
{
    if (!a.seek(fromA) || !b.seek(fromB) || a.size() - fromA != b.size() - fromB)
        return false;
    while (!a.atEnd()) {
        const QByteArray pieceA = a.read(copyPiece);
        if (pieceA.isEmpty() || b.read(pieceA.size()) != pieceA)
            return false;
    }
    return true;
}

// The section with the packet's block in place of its XMP block, or appended.
QByteArray withPacket(QByteArray section, const QByteArray &packet)
{
    if (const auto old = findResource(section, 0, xmpResource))
        return section.replace(old->start, old->end - old->start, xmpBlock(packet));
    return section + xmpBlock(packet);
}

void rebuild(const QString &path, QFile &file, const Resources &resources, QByteArray packet,
             const std::optional<QByteArray> &newSection)
{
    // A text that brings its own trailer is taken as wrapped already; a second wrapper would nest.
    if (!packet.contains(trailerStart))
        packet = packetHeader() + packet + packetTrailer();
    packet = padded(packet, packet.size() + packetRoom).value_or(packet);

    const qint64 sectionStart = resources.lengthOffset + 4;
    if (!file.seek(sectionStart))
        fileFailed(path);
    QByteArray section = file.read(resources.length);
    if (section.size() != resources.length)
        throw XMP::WriteError::wouldBreakFile(path);
    section = withPacket(newSection.value_or(section), packet);
    const qint64 oldSize = file.size();
    file.close();

    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly))
        fileFailed(path);
    PhotoRewrite rewrite(path, QStringLiteral(".kv-psd-"));
    copyInto(rewrite, reader, resources.lengthOffset, path);
    rewrite.write(be32(quint32(section.size())));
    rewrite.write(section);
    // The tail moves by the change in section length. With the length field at 100, an old section
    // of 1000 bytes and a new one of 3000, it starts at 1104 in the document and at 3104 in the
    // rewrite.
    const qint64 tail = sectionStart + resources.length;
    if (!reader.seek(tail))
        fileFailed(path);
    copyInto(rewrite, reader, oldSize - tail, path);
    rewrite.finish();

    // The layers and pixels were copied, not rewritten: they must match byte for byte.
    QFile written(rewrite.temporary());
    const qint64 newTail = sectionStart + section.size();
    // Throwing before commit() leaves the document as it was, and the destructor of `rewrite`
    // deletes the temporary.
    if (!written.open(QIODevice::ReadOnly) || written.size() != oldSize - resources.length + section.size()
        || xmp(rewrite.temporary()) != QString::fromUtf8(packet) || resourceSection(rewrite.temporary()) != section
        || !sameTail(reader, tail, written, newTail)) {
        qCWarning(lcXmp) << "A rebuilt Photoshop document did not check out:" << path;
        throw XMP::WriteError::wouldBreakFile(path);
    }
    rewrite.commit();
}

} // namespace

void setXMP(const QString &path, const QString &text, const std::optional<QByteArray> &section)
{
    const QByteArray packet = text.toUtf8();
    if (!XMP::isWellFormed(text))
        throw XMP::WriteError::wouldBreakFile(path);
    // The in-place route creates no PhotoRewrite, whose constructor would otherwise make this
    // check.
    PhotoRewrite::ensureWritable(path);
    QFile file(path);
    // Cleared so that fileFailed doesn't report a value left by an earlier, unrelated call.
    errno = 0;
    if (!file.open(QIODevice::ReadWrite))
        fileFailed(path);
    const auto resources = PSD::resources(file);
    if (!resources)
        throw XMP::WriteError::wouldBreakFile(path);
    // A new section forces a rebuild, because the in-place route changes the packet's bytes alone.
    if (resources->xmp && !section) {
        if (const auto inPlace = padded(packet, resources->xmp->dataSize)) {
            writeInPlace(path, file, *resources->xmp, *inPlace);
            return;
        }
    }
    rebuild(path, file, *resources, packet, section);
}

} // namespace PSD
