/*
 * Follows a chain of TIFF directories to one maker-note block and returns its bytes still
 * enciphered. Each step takes its offset from an entry found in the step before, so the first one
 * that fails ends the walk with nothing. TiffFile::open() has to succeed before anything else,
 * because it sets the byte order and the first directory offset that later steps rely on. The
 * descriptor stays the caller's: it is not closed here, and pread() leaves its file position
 * alone.
 */
#include "KorveloCore/Photos/SonySerial.h"

#include <QHash>
#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace SonySerial {

namespace {

constexpr quint16 exifIfdTag = 0x8769;
constexpr quint16 makerNoteTag = 0x927c;
constexpr quint16 serialBlockTag = 0x9050;
constexpr quint32 smallestBlock = 64;
constexpr quint32 largestBlock = 4096;

// The last eight bytes of a 12-byte directory entry. The type field is dropped, so `value` is
// always the raw four bytes read as one number, used here as an offset from the start of the file.
struct Entry
{
    quint32 count = 0;
    quint32 value = 0;
};

// The file as the TIFF structure it begins with, read in pieces at their offsets.
class TiffFile
{
public:
    explicit TiffFile(int fd)
        : m_fd(fd)
    {
    }

    // Reads the byte-order mark; false when the file has none ("MM" or "II").
    bool open()
    {
        const auto header = read(0, 8);
        if (!header)
            return false;
        if (header->startsWith("MM"))
            m_little = false;
        else if (!header->startsWith("II"))
            return false;
        m_firstIfd = u32(*header, 4);
        return true;
    }

    quint32 firstIfd() const { return m_firstIfd; }

    // A directory's entries by tag, a later one replacing an earlier one of the same tag.
    std::optional<QHash<quint16, Entry>> ifd(qint64 offset) const
    {
        // The header occupies offset 0, so a zero pointer means there is no directory.
        if (offset == 0)
            return std::nullopt;
        const auto countBytes = read(offset, 2);
        if (!countBytes)
            return std::nullopt;
        const quint16 count = u16(*countBytes, 0);
        // The bound keeps a damaged count from causing a large read: at most 999 entries, 11,988
        // bytes.
        if (count == 0 || count >= 1000)
            return std::nullopt;
        const auto entries = read(qint64(offset) + 2, qint64(count) * 12);
        if (!entries)
            return std::nullopt;
        QHash<quint16, Entry> byTag;
        // Within an entry the tag is at byte 0, the count at 4 and the value at 8; entry 2 thus
        // starts at 24, with its count at 28 and value at 32.
        for (int i = 0; i < count; ++i)
            byTag.insert(u16(*entries, i * 12), Entry{u32(*entries, i * 12 + 4), u32(*entries, i * 12 + 8)});
        return byTag;
    }

    // Exactly `length` bytes at `offset`, or nothing.
    std::optional<QByteArray> read(qint64 offset, qint64 length) const
    {
        QByteArray bytes(length, Qt::Uninitialized);
        qint64 done = 0;
        while (done < length) {
            // pread() may deliver less than asked, so the loop continues from what has arrived; 0
            // means the file ends too early.
            const ssize_t got = ::pread(m_fd, bytes.data() + done, std::size_t(length - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return std::nullopt;
            done += got;
        }
        return bytes;
    }

private:
    quint16 u16(const QByteArray &bytes, qsizetype at) const
    {
        return m_little ? qFromLittleEndian<quint16>(bytes.constData() + at) : qFromBigEndian<quint16>(bytes.constData() + at);
    }
    quint32 u32(const QByteArray &bytes, qsizetype at) const
    {
        return m_little ? qFromLittleEndian<quint32>(bytes.constData() + at) : qFromBigEndian<quint32>(bytes.constData() + at);
    }

    int m_fd;
    bool m_little = true;
    quint32 m_firstIfd = 0;
};

} // namespace

std::optional<QByteArray> makerNote9050(int fd)
{
    TiffFile file(fd);
    if (!file.open())
        return std::nullopt;
    const auto ifd0 = file.ifd(file.firstIfd());
    if (!ifd0 || !ifd0->contains(exifIfdTag))
        return std::nullopt;
    const auto exif = file.ifd(ifd0->value(exifIfdTag).value);
    if (!exif || !exif->contains(makerNoteTag))
        return std::nullopt;
    const Entry makerNote = exif->value(makerNoteTag);
    if (makerNote.count <= 12)
        return std::nullopt;
    const auto header = file.read(makerNote.value, 12);
    if (!header)
        return std::nullopt;
    // A note at 1000 that begins with "SONY" has its directory at 1012, any other at 1000 itself.
    // The sum is made in 64 bits so that it can't wrap.
    const qint64 notesIfd = header->startsWith("SONY") ? qint64(makerNote.value) + 12 : makerNote.value;
    const auto notes = file.ifd(notesIfd);
    if (!notes || !notes->contains(serialBlockTag))
        return std::nullopt;
    const Entry block = notes->value(serialBlockTag);
    if (block.count < smallestBlock || block.count > largestBlock)
        return std::nullopt;
    return file.read(block.value, block.count);
}

} // namespace SonySerial
