#pragma once

#include "KorveloCore/ContentCredentials/C2PA_Write.h"

#include <QByteArray>
#include <QCborMap>
#include <QString>

#include <functional>

// Where a manifest store goes in each file type that can carry one, and the hard binding
// that ties it there. A store's size depends on the binding it carries and the binding
// on where the store lands, so a file is signed until both agree. Pure; any thread.
namespace C2PA {

// A file with a store embedded, and where the store's bytes lie.
struct Embedded
{
    QByteArray file;
    qint64 start = 0;
    qint64 length = 0;
};

// JPEG: in APP11 segments (at most `segmentPayload` bytes each) after the start of image
// and any JFIF and Exif segments, so that those stay first.
Embedded embedJpeg(const QByteArray &jpeg, const QByteArray &store, int segmentPayload = 65533);
// TIFF: IFD0 rewritten at the end with tag 52545 after the store; every other byte stays.
Embedded embedTiff(const QByteArray &tiff, const QByteArray &store);
// PNG: a "caBX" chunk after the header chunk (read, never exported).
Embedded embedPng(const QByteArray &png, const QByteArray &store);
// WebP: a "C2PA" chunk at the end of the RIFF; the exclusion leaves out its pad byte.
Embedded embedWebp(const QByteArray &webp, const QByteArray &store);

// The data hash assertion that leaves out the store's bytes.
NewAssertion dataHash(qint64 start, qint64 length, const QByteArray &hash);

// Signs until the store lands where its binding says: `storeFor` makes the store for the
// excluded range and the hash of the bytes around it (and `overhang` bytes past it).
// Throws C2PA::Error when no fixed point is found.
QByteArray boundByDataHash(const std::function<QByteArray(qint64 start, qint64 length, const QByteArray &hash)> &storeFor,
                           const std::function<Embedded(const QByteArray &store)> &embed, qint64 overhang = 0);

// ISO base media files (HEIF, HEIC, AVIF, MP4): C2PA's "uuid" box for a store with its
// purpose ("manifest", "original", "update").
QByteArray bmffProvenanceBox(const QByteArray &purpose, const QByteArray &store);
// The box put in after the "ftyp" box; a HEIF file's item offsets move with the boxes
// after it, so that it still decodes.
QByteArray insertBmffBox(const QByteArray &file, const QByteArray &box);
// A BMFF hash (version 3) leaving out the C2PA box, "ftyp" and "mfra"; every other
// top-level box is hashed after its file offset.
QCborMap bmffHash(const QByteArray &file);
// Signs until the BMFF hash of the file that `place` makes from it is the one it carries.
QByteArray boundByBmffHash(const QByteArray &file, const std::function<QByteArray(const NewAssertion &binding)> &place);

// The file with a store of the given manifests embedded and bound, for a MIME type of
// the four that exports are signed in (JPEG, TIFF, HEIC, WebP). `manifestFor` makes
// the active manifest from its hard binding; `earlier` are manifest boxes that go before
// it (an ingredient's). Throws C2PA::Error for another type or a file it can't place a
// store in.
QByteArray signedFile(const QByteArray &file, const QString &mimeType, const QByteArray &earlier,
                      const std::function<QByteArray(const NewAssertion &binding)> &manifestFor);

} // namespace C2PA
