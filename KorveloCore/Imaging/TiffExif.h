#pragma once

#include "KorveloCore/FileFormats/TiffStructure.h"

#include <QByteArrayView>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// The Exif values of a camera RAW file's TIFF structure, read from its head in memory for a
// few keys instead of having Exiv2 parse every directory and maker-note array into data it
// then throws away: for a small RAW file that parse is most of the processor time its
// capture facts cost. Each value is the one Exiv2 makes of the same bytes (its own value
// types read them), so readers see no difference.
//
// Only the plain case is read: IFD0, its Exif and GPS directories and a Canon maker note,
// every directory and value inside the buffer, every type a TIFF type, and nothing Exiv2
// decodes in a way of its own (an XMP packet, an IPTC block, Photoshop resources, an ICC
// profile, another maker's note). Anything else gives none, and the caller asks Exiv2.
namespace TiffExif {

struct Values
{
    std::vector<std::unique_ptr<Exiv2::Value>> values; // one per key asked, null when absent
    bool hasExif = false;                               // an Exif directory with entries
};

namespace Walking {

enum class Group { Image, Photo, Gps, Canon, Other };

constexpr quint16 makeTag = 0x010f;
constexpr quint16 exifPointerTag = 0x8769;
constexpr quint16 gpsPointerTag = 0x8825;
constexpr quint16 makerNoteTag = 0x927c;
constexpr quint16 ifdType = 13;
// Exiv2 reads none of a directory with more entries.
constexpr int mostEntries = 256;

// The tags Exiv2 decodes in ways of their own, not as plain values.
inline bool isSpecial(quint16 tag)
{
    constexpr quint16 xmp = 700, iptc = 0x83bb, photoshop = 0x8649, icc = 0x8773;
    return tag == xmp || tag == iptc || tag == photoshop || tag == icc;
}

inline Group groupNamed(const std::string &name)
{
    if (name == "Image")
        return Group::Image;
    if (name == "Photo")
        return Group::Photo;
    if (name == "GPSInfo")
        return Group::Gps;
    if (name == "Canon")
        return Group::Canon;
    return Group::Other;
}

// The Canon note's entries that Exiv2 keeps as stored: the others are arrays it decodes
// into entries of its own making.
inline bool isPlainCanonTag(quint16 tag)
{
    constexpr quint16 fileNumber = 0x0008, ownerName = 0x0009, serialNumber = 0x000c, lensModel = 0x0095;
    return tag == fileNumber || tag == ownerName || tag == serialNumber || tag == lensModel;
}

struct Wanted
{
    Group group;
    quint16 tag;
    bool commentWhenUndefined; // a text with its character set, as Exiv2 types it
};

class Walk
{
public:
    Walk(const TiffStructure &tiff, const std::vector<Exiv2::ExifKey> &keys) : m_tiff(tiff)
    {
        for (const Exiv2::ExifKey &key : keys) {
            const Group group = groupNamed(key.groupName());
            m_plain = m_plain && (group != Group::Canon || isPlainCanonTag(key.tag()));
            m_wanted.push_back({group, key.tag(), key.defaultTypeId() == Exiv2::comment});
        }
        m_read.values.resize(keys.size());
    }

    std::optional<Values> run()
    {
        if (!m_plain)
            return std::nullopt;
        const std::optional<TiffStructure::Ifd> ifd0 = directory(m_tiff.firstIfdOffset());
        if (!ifd0)
            return std::nullopt;
        keepAll(*ifd0, Group::Image);
        const bool canon = m_make.starts_with("Canon");
        if (const auto exif = pointed(*ifd0, exifPointerTag)) {
            if (!*exif)
                return std::nullopt;
            keepAll(**exif, Group::Photo);
            m_read.hasExif = !(*exif)->entries.isEmpty();
            if (!readMakerNote(**exif, canon))
                return std::nullopt;
        }
        if (const auto gps = pointed(*ifd0, gpsPointerTag)) {
            if (!*gps)
                return std::nullopt;
            keepAll(**gps, Group::Gps);
        }
        if (!m_plain)
            return std::nullopt;
        return std::move(m_read);
    }

private:
    // A directory once, with every entry plain and inside the buffer; else none.
    std::optional<TiffStructure::Ifd> directory(qint64 offset)
    {
        if (std::find(m_seen.begin(), m_seen.end(), offset) != m_seen.end())
            return std::nullopt;
        m_seen.push_back(offset);
        const auto count = m_tiff.u16(offset);
        if (!count || *count > mostEntries)
            return std::nullopt;
        std::optional<TiffStructure::Ifd> ifd = m_tiff.ifd(offset);
        if (!ifd)
            return std::nullopt;
        for (const TiffStructure::Entry &entry : std::as_const(ifd->entries)) {
            if (isSpecial(entry.tag) || !isPlainValue(entry))
                return std::nullopt;
        }
        return ifd;
    }

    // A value inside the buffer. Exiv2 reads a value that does not fit in its entry at an
    // offset of 0 as empty.
    bool isPlainValue(const TiffStructure::Entry &entry) const
    {
        const std::optional<qint64> size = entry.valueSize();
        if (!size || !m_tiff.value(entry))
            return false;
        return *size <= 4 || *m_tiff.u32(entry.valueFieldPosition()) != 0;
    }

    // Absent when the directory has no such pointer; a null directory when it has one
    // that does not lead to a plain directory.
    std::optional<std::optional<TiffStructure::Ifd>> pointed(const TiffStructure::Ifd &ifd, quint16 tag)
    {
        const TiffStructure::Entry *pointer = ifd.find(tag);
        if (!pointer)
            return std::nullopt;
        if ((pointer->type != TiffStructure::Long && pointer->type != ifdType) || pointer->count != 1)
            return std::optional<TiffStructure::Ifd>();
        return directory(*m_tiff.u32(pointer->valueFieldPosition()));
    }

    // Only a Canon note is read: a bare directory whose offsets count from the TIFF header,
    // as the main ones do. Other makers' notes have headers and offsets of their own.
    bool readMakerNote(const TiffStructure::Ifd &exif, bool canon)
    {
        const TiffStructure::Entry *note = exif.find(makerNoteTag);
        if (!note)
            return true;
        // Exiv2 leaves a note too short for a directory of one entry unread.
        constexpr quint32 shortestNote = 14;
        if (!canon || note->count < shortestNote)
            return false;
        const std::optional<TiffStructure::Ifd> ifd = directory(*m_tiff.valueOffset(*note));
        if (!ifd)
            return false;
        keepAll(*ifd, Group::Canon);
        return true;
    }

    void keepAll(const TiffStructure::Ifd &ifd, Group group)
    {
        for (const TiffStructure::Entry &entry : ifd.entries) {
            if (group == Group::Image && entry.tag == makeTag && m_make.empty()) {
                if (const std::unique_ptr<Exiv2::Value> make = value(entry, false))
                    m_make = make->toString();
            }
            keep(entry, group);
        }
    }

    // The first entry of a wanted key counts, as Exiv2's findKey finds it.
    void keep(const TiffStructure::Entry &entry, Group group)
    {
        for (std::size_t index = 0; index < m_wanted.size(); ++index) {
            if (m_wanted[index].group == group && m_wanted[index].tag == entry.tag && !m_read.values[index]) {
                m_read.values[index] = value(entry, m_wanted[index].commentWhenUndefined);
                if (!m_read.values[index])
                    m_plain = false;
            }
        }
    }

    // The value as Exiv2 makes it: its type the stored one, except an undefined comment,
    // which carries its character set.
    std::unique_ptr<Exiv2::Value> value(const TiffStructure::Entry &entry, bool commentWhenUndefined) const
    {
        const bool comment = commentWhenUndefined && entry.type == TiffStructure::Undefined;
        const auto bytes = m_tiff.value(entry);
        try {
            std::unique_ptr<Exiv2::Value> made(Exiv2::Value::create(comment ? Exiv2::comment : Exiv2::TypeId(entry.type)).release());
            if (made->read(reinterpret_cast<const Exiv2::byte *>(bytes->data()), long(bytes->size()),
                           m_tiff.isLittleEndian() ? Exiv2::littleEndian : Exiv2::bigEndian)
                != 0)
                return nullptr;
            return made;
        } catch (...) {
            return nullptr;
        }
    }

    const TiffStructure &m_tiff;
    std::vector<Wanted> m_wanted;
    std::vector<qint64> m_seen;
    std::string m_make;
    Values m_read;
    bool m_plain = true;
};

} // namespace Walking

// `keys` of the groups Image (IFD0), Photo and GPSInfo, and the Canon note's texts and
// single numbers (file number, owner, serial number, lens); other groups stay absent. None
// when a Canon key asked for is one of the note's arrays, which Exiv2 decodes its own way.
inline std::optional<Values> read(QByteArrayView tiff, const std::vector<Exiv2::ExifKey> &keys)
{
    const std::optional<TiffStructure> structure = TiffStructure::at(tiff, 0, tiff.size());
    if (!structure)
        return std::nullopt;
    return Walking::Walk(*structure, keys).run();
}

} // namespace TiffExif
