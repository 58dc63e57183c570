#pragma once

// The model of a HEIF file's item boxes, its reading and the writing of the meta box,
// shared by HeifItems' source files only.

#include "KorveloCore/Metadata/Embedded/HeifItems.h"

#include <QMap>

#include <algorithm>
#include <utility>

namespace HeifItems::Internal {

using IsoBoxes::Box;

inline const QByteArrayView xmpContentType("application/rdf+xml");
constexpr quint64 most32 = 0xFFFFFFFF;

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

// An item's link to a property of the "ipco" box, numbered from 1.
struct Association
{
    bool essential = false;
    quint16 index = 0;
};

struct ItemProperties
{
    quint32 id = 0;
    QList<Association> associations;
};

// The item properties: the "iprp" box, its one "ipco" with the property boxes in order and
// its one "ipma" with each item's associations.
struct Properties
{
    Box iprp;
    QList<Box> children; // of iprp
    QList<Box> boxes;    // of ipco
    int version = 0;     // of ipma
    quint32 flags = 0;
    QList<ItemProperties> items;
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

// ---- reading (HeifItems_Read.cpp) ----------------------------------------------------------

// A full box's leading word.
std::pair<int, quint32> versionAndFlags(Cursor &cursor);

// The item boxes of a HEIF file; absent when they can't be read or name an item twice.
std::optional<Structure> parse(QByteArrayView file);

const Location *locationOf(const Structure &s, quint32 id);
const Info *firstOf(const Structure &s, Kind kind);

// The file range of each extent of an item stored in this file (construction method 0).
std::optional<QList<std::pair<qint64, qint64>>> fileRanges(qint64 fileSize, const Location &location);

std::optional<QByteArray> itemBytes(QByteArrayView file, const Structure &s, const Location &location);

// ---- item properties and their transforms (HeifItems_Properties.cpp) ------------------------

// Absent when the boxes can't be read, or there are not exactly one "ipco" and one "ipma".
std::optional<Properties> parseProperties(QByteArrayView file, const Structure &s);
// The primary image and the thumbnails that show it.
QList<quint32> shownItems(QByteArrayView file, const Structure &s);
// The orientation an item's "irot" and "imir" show it in, applied in the order of its
// associations; absent when one of them can't be read.
std::optional<Orientation> shownOrientation(QByteArrayView file, const Properties &p, quint32 id);
// The item properties with the items' transforms replaced by those that show them in
// `orientation`; absent when an index would not fit its field.
std::optional<QByteArray> turnedIprp(QByteArrayView file, const Properties &p, const QList<quint32> &ids, Orientation orientation);
// The bytes of each property of an item in order, its transforms left out.
QList<QByteArrayView> propertiesBesidesTransforms(QByteArrayView file, const Properties &p, quint32 id);

// ---- writing the meta box (HeifItems_Boxes.cpp) ---------------------------------------------

QByteArray bigEndian(quint64 value, int bytes);
QByteArray fullBox(QByteArrayView type, int version, quint32 flags, const QByteArray &body);

QByteArray encodeIloc(const Iloc &iloc);
// Whether every value of the item locations fits its field.
bool fits(const Iloc &iloc);
// Widens the fields a value may have outgrown to 8 bytes (and the item numbers to 32 bits);
// false when they already are.
bool widen(Iloc &iloc);

// The item information with a hidden entry for a new item; absent when it can't be read or
// its count can't grow.
std::optional<QByteArray> grownIinf(QByteArrayView file, const Box &iinf, quint32 id, Kind kind);
// The item references (made when there are none) with "`from` describes `to`" added;
// absent when they can't be read or a number does not fit their fields.
std::optional<QByteArray> grownIref(QByteArrayView file, const Box *iref, quint32 from, quint32 to);

// The meta box with the children of the types given replaced by their new bytes (added at
// the end when it had none of a type).
QByteArray metaWith(QByteArrayView file, const Structure &s, const QMap<QByteArray, QByteArray> &replaced);

} // namespace HeifItems::Internal
