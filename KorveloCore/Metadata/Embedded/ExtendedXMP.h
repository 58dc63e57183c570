#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// XMP packets spread over several JPEG segments: mostly packets too large for one
// segment, stored the way the XMP specification lays out for JPEG (a standard packet
// that names its extension by GUID in xmpNote:HasExtendedXMP, and an extension packet
// whose descriptions hold the properties that did not fit), and now and then a second
// standard packet. Here they are joined into one packet text for reading and editing,
// and split again for writing. Pure text functions; any thread.
namespace ExtendedXMP {

// The packet room of one standard XMP segment (65,533 bytes less its 29-byte namespace).
inline constexpr qint64 standardRoom = 65504;

// The GUID (32 hexadecimal digits) that a standard packet gives for its extension.
std::optional<QString> guid(const QString &standard);

// The standard packet with the extension's descriptions added to its rdf:RDF (each
// carrying the namespace declarations it relied on) and the HasExtendedXMP note removed;
// absent when either text does not parse.
std::optional<QString> merged(const QString &standard, const QString &extension);

// The first of two standard packets with what the second adds: its descriptions, less the
// properties the first already holds, joined as merged() joins an extension; the first
// unchanged when the second adds nothing; absent when either text does not parse.
std::optional<QString> withSecond(const QString &first, const QString &second);

// A property by its namespace URI and local name.
using PropertyName = std::pair<QString, QString>;

// The properties of the packet's descriptions, attributes and elements; none when it does
// not parse.
QSet<PropertyName> propertyNames(const QString &packet);

struct Split
{
    QString standard;     // at most `room` bytes as UTF-8, naming the extension
    QByteArray extension; // a whole XMP document, UTF-8; empty when nothing had to move
    QByteArray guid;      // the MD5 digest of the extension in upper-case hexadecimal
};

// Moves properties (element form) of the packet's descriptions into an extension: those
// named in `extended` (what a file's extension held, so that a rewrite keeps the file's
// layout and its note), then the largest until the standard packet fits in `room` bytes.
// The packet as it is, with no extension, when it fits and holds none of `extended`.
// Absent when the packet does not parse or what must stay (attributes, small properties)
// does not fit.
std::optional<Split> split(const QString &packet, qint64 room = standardRoom, const QSet<PropertyName> &extended = {});

} // namespace ExtendedXMP
