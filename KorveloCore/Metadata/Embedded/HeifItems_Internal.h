#pragma once

// The item properties of a HEIF file and the writing of its meta box, shared by
// HeifItems' source files only.

#include "KorveloCore/Metadata/Embedded/HeifItems.h"

#include <QMap>

#include <algorithm>
#include <utility>

namespace HeifItems::Internal {

// The item boxes are read in FileFormats, where the image reader finds the metadata items too.
using namespace HeifItemBoxes;

constexpr quint64 most32 = 0xFFFFFFFF;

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

// ---- item properties and their transforms (HeifItems_Properties.cpp) ------------------------

// Absent when the boxes can't be read, or there are not exactly one "ipco" and one "ipma".
std::optional<Properties> parseProperties(QByteArrayView file, const Structure &s);
// The primary image and the thumbnails that show it.
QList<quint32> shownItems(QByteArrayView file, const Structure &s);
// The orientation an item's "irot" and "imir" show it in, applied in the order of its
// associations; absent when one of them can't be read.
std::optional<Orientation> shownOrientation(QByteArrayView file, const Properties &p, quint32 id);
// The item properties with the items' transforms replaced by those that show them in
// `orientation`; absent when an item names a property there is not, or an index would not
// fit its field.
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
