#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// JUMBF boxes (ISO/IEC 19566-5), in which photo files carry Content Credentials: a
// superbox ("jumb") begins with a description box ("jumd": a type UUID, toggles, an
// optional label) and holds content boxes or further superboxes. Pure and bounds-checked
// over untrusted bytes; any thread.
namespace Jumbf {

struct Box
{
    QByteArray type;    // four characters
    QByteArray payload; // everything after the header; a superbox's description and content boxes
    // Superboxes only:
    QByteArray uuid; // 16 bytes
    QString label;
    QList<Box> boxes; // the content boxes after the description

    bool isSuperbox() const { return type == "jumb"; }
    // The first content superbox with that label.
    const Box *child(const QString &label) const;
    // The first content box of that type.
    const Box *content(QByteArrayView type) const;
};

// The boxes that fill the bytes end to end; absent when a box lies about its length, a
// superbox has no valid description, or superboxes nest deeper than a manifest store can.
std::optional<QList<Box>> boxes(QByteArrayView bytes);

// The one superbox that the bytes hold, labelled `label`; absent otherwise.
std::optional<Box> superbox(QByteArrayView bytes, const QString &label);

// The bytes of the JUMBF box labelled "c2pa" that a JPEG carries in its APP11 segments
// before the first scan: each segment holds "JP", a box instance number and a sequence
// number before its piece of the box, and every piece after the first repeats the box's
// header. Empty when there is none. A segment cut off by the end of the bytes gives what it
// holds, so a store cut off part way comes out short rather than absent.
QByteArray fromJpeg(QByteArrayView jpeg);

// The tag of IFD0 where a TIFF file keeps its manifest store.
constexpr quint16 tiffStoreTag = 52545;
// The bytes of that tag of a TIFF file; empty when there is none.
QByteArray fromTiff(QByteArrayView tiff);

// The bytes of a PNG file's "caBX" chunk, which keeps its manifest store; empty when there
// is none before the image's end.
QByteArray fromPng(QByteArrayView png);

// The bytes of a WebP file's RIFF chunk "C2PA", which keeps its manifest store; empty
// when there is none.
QByteArray fromWebp(QByteArrayView webp);

// Where a file keeps its manifest store: the span of the container's pieces that hold it,
// their own headers included (a JPEG's APP11 segments, a PNG's chunk, a WebP's chunk
// without the pad byte that evens it, a TIFF tag's value). The file's type is told by its
// content; absent for other types and files without a store.
struct Place
{
    qint64 start = 0;
    qint64 length = 0;
};
std::optional<Place> placeOfStore(QByteArrayView file);

// Whether the bytes begin with the header of a manifest store: a superbox whose
// description is labelled "c2pa". Only the header is looked at, so that a damaged store
// still counts and its reader reports the damage; JUMBF boxes of other labels (the
// pre-standard "cai" stores among them) don't count. The one rule for "this file carries
// Content Credentials", for the quick checks and the reader alike.
bool beginsManifestStore(QByteArrayView bytes);

// A UUID of the C2PA family: four letters, then a fixed tail.
QByteArray c2paUuid(QByteArrayView fourLetters);

// Writing. A box: its length, its four-letter type and the payload.
QByteArray box(QByteArrayView type, QByteArrayView payload);
// A superbox's description (C2PA type `fourLetters`, requestable, labelled) and its
// contents, without the superbox's own header: what a hashed URI covers.
QByteArray superboxPayload(QByteArrayView fourLetters, const QString &label, QByteArrayView contents);
// The superbox itself.
QByteArray makeSuperbox(QByteArrayView fourLetters, const QString &label, QByteArrayView contents);

} // namespace Jumbf
