#pragma once

#include "KorveloCore/FileFormats/IsoBoxes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <optional>
#include <utility>

// The item boxes of a HEIF file: the item information ("iinf"), the item locations
// ("iloc") and the primary item ("pitm") of its "meta" box, and the data of the metadata
// items they locate: the Exif item and the XMP item (a "mime" item of type
// application/rdf+xml). Pure and bounds-checked; any thread.
namespace HeifItemBoxes {

using IsoBoxes::Box;

enum class Kind { Exif, Xmp };

inline const QByteArrayView xmpContentType("application/rdf+xml");

// Reads big-endian fields one after another; any read past the end marks it failed.
class Cursor
{
public:
    Cursor(QByteArrayView data, qint64 at, qint64 end) : m_data(data), m_at(at), m_end(std::min<qint64>(end, data.size())) {}

    bool ok() const { return m_ok; }
    qint64 at() const { return m_at; }

    quint64 number(int bytes)
    {
        if (bytes == 0)
            return 0;
        if (!take(bytes))
            return 0;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(m_data[m_at - bytes + i]);
        return value;
    }
    QByteArray fourcc() { return take(4) ? m_data.sliced(m_at - 4, 4).toByteArray() : QByteArray(); }
    QByteArray text()
    {
        const qsizetype zero = m_data.first(m_end).indexOf('\0', m_at);
        if (zero < 0) {
            m_ok = false;
            return {};
        }
        const QByteArray value = m_data.sliced(m_at, zero - m_at).toByteArray();
        m_at = zero + 1;
        return value;
    }

private:
    bool take(qint64 bytes)
    {
        if (!m_ok || m_end - m_at < bytes) {
            m_ok = false;
            return false;
        }
        m_at += bytes;
        return true;
    }

    QByteArrayView m_data;
    qint64 m_at;
    qint64 m_end;
    bool m_ok = true;
};

struct Extent
{
    quint64 index = 0;
    quint64 offset = 0;
    quint64 length = 0;
};

struct Location
{
    quint32 id = 0;
    quint16 method = 0;
    quint16 reference = 0;
    quint64 base = 0;
    QList<Extent> extents;
};

struct Iloc
{
    int version = 0;
    quint32 flags = 0;
    int offsetSize = 0, lengthSize = 0, baseSize = 0, indexSize = 0;
    QList<Location> items;
};

struct Info
{
    quint32 id = 0;
    QByteArray type;
    QByteArray contentType;
};

struct Structure
{
    QList<Box> top;
    Box meta;
    QList<Box> children; // of meta
    Iloc iloc;
    QList<Info> infos;
    std::optional<quint32> primary;
};

// A full box's leading word.
std::pair<int, quint32> versionAndFlags(Cursor &cursor);

// The item boxes of a HEIF file; absent when they can't be read or name an item twice.
std::optional<Structure> parse(QByteArrayView file);

const Location *locationOf(const Structure &s, quint32 id);
const Info *firstOf(const Structure &s, Kind kind);

// The file range of each extent of an item stored in this file (construction method 0).
std::optional<QList<std::pair<qint64, qint64>>> fileRanges(qint64 fileSize, const Location &location);

std::optional<QByteArray> itemBytes(QByteArrayView file, const Structure &s, const Location &location);

// The data of the first item of a kind; absent when there is none, or the file's boxes or
// item locations can't be read.
std::optional<QByteArray> data(QByteArrayView file, Kind kind);

// Where the TIFF structure of an Exif item's data begins: past the 4-byte offset that leads
// the data and the bytes that offset skips (the "Exif\0\0" most writers put there); absent
// when that lies beyond the data.
std::optional<qint64> exifTiffStart(QByteArrayView exifItem);

} // namespace HeifItemBoxes
