#pragma once

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/FileFormats/IsoBoxes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class QFile;

// Where ISO base media files (MP4, MOV, HEIF, HEIC, AVIF) keep Content Credentials: in
// top-level "uuid" boxes of C2PA's extended type. Each is a full box that names its
// purpose: "manifest" (or "original" once an update follows it) holds the file offset of
// the first "merkle" box and then the manifest store; "update" holds update manifests;
// "merkle" holds what ties one piece of a large or fragmented media file to its manifest.
// Everything here reads through a function, so that a video of gigabytes is never held
// whole and the same code runs over a buffer in the fuzz target. Any thread.
namespace C2PA::Bmff {

// A C2PA box that lies about its length or holds a store that runs past it: credentials
// that are there but damaged.
class DamagedBox : public Error
{
public:
    using Error::Error;
};

// A file's bytes by offset, and its size.
struct Source
{
    qint64 size = 0;
    IsoBoxes::ReadAt read;
};

// The open file's bytes; a failing read throws C2PA::Error naming the file.
Source fileSource(QFile &file);
// The bytes of a buffer that outlives the source.
Source bufferSource(QByteArrayView bytes);

// The length of the extended type that opens the payload of every "uuid" box.
constexpr qint64 uuidLength = 16;
// The extended type of C2PA's "uuid" boxes.
QByteArrayView provenanceUuid();

struct ProvenanceBox
{
    IsoBoxes::Box box;
    QByteArray purpose;
    qint64 data = 0; // the file offset of the data after the purpose
};

// The C2PA boxes among `boxes`, in file order; a box whose purpose isn't terminated
// within it is passed over.
QList<ProvenanceBox> provenanceBoxes(const Source &source, const QList<IsoBoxes::Box> &boxes);

// The manifest store's bytes, without the padding its box may carry after it: of the first
// top-level box whose purpose is "manifest" or "original", with the manifests of an
// "update" box after its own. Empty when there is none before the end or before a box
// that lies about its length; throws DamagedBox when a C2PA box itself is cut short or a
// store runs past its box, so that damaged credentials aren't taken for none.
QByteArray store(const Source &source);

// The file's XMP packet: a top-level "uuid" box of XMP's extended type, as images keep it,
// or the "XMP_" box of the movie's user data, as videos do. Empty when there is none, or
// when it is too large to be metadata.
QByteArray xmpPacket(const Source &source);

} // namespace C2PA::Bmff
