#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// The marker segments of a JPEG stream before its first scan: where each lies, so readers
// can find metadata and writers can replace segments while every other byte, the
// compressed image data above all, stays where it was. Pure; any thread.
namespace JpegSegments {

enum Marker : quint8 {
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    APP0 = 0xE0,
    APP1 = 0xE1,
    APP11 = 0xEB,
    APP13 = 0xED,
};

struct Segment
{
    quint8 marker = 0;
    qint64 offset = 0; // of its 0xFF
    qint64 size = 0;   // marker, length field and payload; 2 for the markers that stand alone

    qint64 end() const { return offset + size; }
    qint64 payloadOffset() const { return offset + 4; }
    qint64 payloadSize() const { return size - 4; }
    friend bool operator==(const Segment &, const Segment &) = default;
};

// Why a walk stopped.
enum class Stop {
    Scan,       // at a start-of-scan marker: the image data follows
    EndOfImage, // at an end-of-image marker
    EndOfData,  // the bytes ran out between segments
    NotAMarker, // a byte other than 0xFF where a segment should begin
    BadLength,  // a length below 2 or reaching past the data: the stream is damaged
};

struct Walk
{
    QList<Segment> segments;
    Stop stop = Stop::EndOfData;
    qint64 end = 0; // where the walk stopped: the start-of-scan or end-of-image marker, or the failure
};

// Whether the bytes begin with a start-of-image marker.
bool isJpeg(QByteArrayView bytes);

// The segments after the start-of-image marker up to the first scan. Fill bytes (0xFF
// before a marker) are skipped; restart markers, a stray start of image and 0x01 stand
// alone. Bytes that are no
// JPEG give an empty walk that stopped at NotAMarker.
Walk walk(QByteArrayView jpeg);

// The walk's segments, then the one the data ends inside when its marker and length are
// there but its payload runs past the end (as far as the data goes): what a file cut off
// part way still holds.
QList<Segment> segmentsUpToTheCut(QByteArrayView jpeg);

// The compressed image data: everything from the first start-of-scan marker to the end;
// absent when the segments before it can't all be walked.
std::optional<QByteArrayView> scanData(QByteArrayView jpeg);

// Whether a segment's payload begins with `signature` (an APP1 namespace, "Exif\0\0",
// "Photoshop 3.0\0").
bool hasSignature(QByteArrayView jpeg, const Segment &segment, QByteArrayView signature);

// A whole segment: 0xFF, the marker, the big-endian length and the payload. The payload
// must be at most 65,533 bytes.
QByteArray segment(quint8 marker, QByteArrayView payload);

// The largest payload one segment can hold.
inline constexpr qint64 mostPayload = 65533;

} // namespace JpegSegments
