#pragma once

#include "KorveloCore/Metadata/XMP.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The IPTC and related XMP fields the program edits, and their values read from and
// written into XMP packet text. Field ids ("Headline", "City (Contact)") key every
// dictionary of values in the program.
//
// The text functions work on the texts they are given and keep no state; any thread may
// call them. Callers that write files hold XMP::fileLock() around read, patch and write;
// the file writers at the end take it themselves.
class Photo;

namespace IPTC {

// How a field's value is stored in XMP.
enum class Kind {
    Text,    // a simple property
    Bag,     // an rdf:Bag of rdf:li items
    Seq,     // an rdf:Seq of rdf:li items
    LangAlt, // an rdf:Alt of language alternatives; one "x-default" item is written
    Contact, // a structure whose members are the contact parts
};

struct Field
{
    QString id;        // display name and identifier
    QString prefix;    // namespace prefix used when writing
    QString name;      // local name of the XMP property
    QString namespaceUri;
    Kind kind = Kind::Text;
    bool appendable = false; // a template may add to the field instead of replacing it

    QString qname() const { return prefix + QLatin1Char(':') + name; }
    // The field as a simple property, for the text functions of XMP.
    XMP::Field property() const { return {prefix, name, namespaceUri}; }
    bool isList() const { return kind == Kind::Bag || kind == Kind::Seq; }
    friend bool operator==(const Field &, const Field &) = default;
};

// One member of "Contact Info", written with that row's prefix and read in its namespace.
struct ContactPart
{
    QString id;
    QString name;
    friend bool operator==(const ContactPart &, const ContactPart &) = default;
};

// The 48 fields, in the order every reader and writer walks them.
const QList<Field> &fields();
// The 8 members of "Contact Info"; values hold them under these ids, never "Contact Info".
const QList<ContactPart> &contactParts();
// The row whose id equals `id` exactly (case and blanks count).
std::optional<Field> field(const QString &id);

// ---- Values ----------------------------------------------------------------------------

// Values read from a packet, keyed by field or contact-part id. Only non-empty values
// appear; a list field holds its items joined by ", ".
using Values = QMap<QString, QString>;

// Items of the list fields (bag and seq) read from a packet, keyed by field id, each item
// whole: the item "Smith, John" stays one item here, where Values joins it with others.
using Items = QMap<QString, QStringList>;

// One value to write. Typed text is what a person enters: for a list field it is split
// into items at "," and ";". Items are taken as they are, so a list read with readItems()
// is written back with the same items, commas inside them included.
class Value
{
public:
    Value(const QString &typed) : m_parts{typed}, m_typed(true) {}
    static Value fromItems(const QStringList &items);

    bool isTyped() const { return m_typed; }
    // The typed text, or the items joined by ", ".
    QString text() const;
    // The items a list field gets: the typed text split, or the items given, each trimmed,
    // empty ones dropped.
    QStringList items() const;

private:
    Value(const QStringList &items, bool typed) : m_parts(items), m_typed(typed) {}
    QStringList m_parts;
    bool m_typed;
};

// Values to write, keyed by field or contact-part id. A key that is present asks for a
// change: a value sets the field, none or an empty value clears it. An absent key leaves the
// field alone; ids that are neither fields nor contact parts are ignored.
using Changes = QMap<QString, std::optional<Value>>;
// Texts as a person typed them (none removes the field) as changes to write.
Changes typed(const QMap<QString, std::optional<QString>> &texts);

// ---- Reading (never throws; text that is not XML, or carries a DTD, gives nothing) -----

Values read(const QString &xmp);
Items readItems(const QString &xmp);

// ---- Writing: the packet text edited in place, every other character kept --------------

// `emptyRemovals`: on for packets embedded in photo files, where a cleared field that the
// packet held stays as an empty element; off for sidecars, where it disappears.
QString patch(const QString &text, const Changes &set, bool emptyRemovals);

// The element text of a value; none for the contact kind.
std::optional<QString> xml(const Field &field, const Value &value);
// The "Contact Info" element of the contact parts' values; none when every part is blank.
std::optional<QString> contactXML(const Field &field, const Values &contact);
// Removes the field's attribute and element forms, under every prefix that stands for its
// namespace where it is written, then inserts `element` when given.
QString replaceProperty(const Field &field, const std::optional<QString> &element, const QString &text);
// Inserts an element, written under the prefix XMP::placement() gives the field, where
// that puts it, declaring the prefix when needed; the text unchanged when there is no
// rdf:Description or it is never closed.
QString insertElement(const Field &field, const QString &element, const QString &text);

// Splits typed list text at "," and ";", trimming blanks (not line breaks) off each piece
// and dropping empty ones.
QStringList split(const QString &text);
// Trims a value; a caption ("Description/Caption") keeps its leading line breaks.
QString tidy(const QString &value, const QString &fieldId);

// ---- Photo files (IPTC_Files.cpp) -------------------------------------------------
// A photo keeps its metadata inside the file for the extensions jpg, jpeg, tif, tiff,
// heic, hif, psd and psb; every other photo keeps it in its XMP sidecar. Reading never
// throws; writing throws XMP::WriteError and leaves the file as it was.

bool embedsMetadata(const QString &path);

// The packet inside the file: a Photoshop document's XMP resource; for other files the
// stored packet (a JPEG's extension joined in) with the values of a legacy IPTC-IIM block
// added where the packet lacks them. Absent when the file has neither, or its packet is
// not well-formed UTF-8 XMP.
std::optional<QString> embeddedXMP(const QString &path);
Values readEmbedded(const QString &path);
// The packet a photo's values live in: the file's own (embeddedXMP) for the embedding
// types, else its sidecar's text, or while it has none the packet the file carries
// (XMP::sidecarText); never both. Absent when missing or not UTF-8.
std::optional<QString> packet(const Photo &photo);
// The values of that packet.
Values read(const Photo &photo);

// Writes values where the photo keeps them: into the file for the embedding types,
// otherwise into its sidecar and then into its companion JPEG. "Date Created" goes into
// sidecars only. Held under XMP::fileLock() throughout.
void write(const Changes &values, const Photo &photo, const std::optional<QString> &backupRoot);
// In a JPEG or TIFF the legacy IIM block (with its digest) and the Exif ImageDescription,
// Artist and Copyright that the file holds take the new values too, as readers following
// the metadata working group's rules read them first.
void writeEmbedded(const Changes &values, const QString &path, const std::optional<QString> &backupRoot);

// Rewrites the packet inside a photo file with `transform`, under XMP::fileLock(). The
// transform gets the stored packet alone: a rating, label or tag write copies no value of
// a legacy IIM block into the XMP (writeEmbedded, an IPTC edit, gets them filled in). A
// file with Content Credentials is refused (signedFile) unless `metadata` says the edit
// is descriptive and the user allowed captioning signed files. Nothing is written when an
// existing packet comes back unchanged. Before the first rewrite a copy of the file is
// kept under `backupRoot` at the file's full path. The new file is written beside the
// photo as ".kv-meta-<UUID>-<name>", read back and checked (the same image data and
// other metadata, the new packet) and only then renamed over the photo; the image data
// is never decoded. Throws wouldBreakFile for a file that is no image this can rewrite,
// an edit that would not parse or a check that fails, notXMP for a packet that is already
// unreadable, and the other WriteError reasons for file errors.
void rewriteEmbedded(const QString &path, const std::optional<QString> &backupRoot, bool metadata,
                     const std::function<QString(const QString &)> &transform);

} // namespace IPTC
