#pragma once

#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Errors/Error.h"

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

// XMP read and written as text. There is no XMP object model: single properties are found,
// replaced, inserted and removed in the packet text with regular expressions and a small tag
// scanner, and every other character of the packet is kept, so properties that other
// programs wrote survive every change made here. A name found counts only when its prefix
// stands for the property's namespace by the declarations in scope there (XmpMarkup). A
// full XML parse only checks an edited packet before it is written.
//
// Reading functions never throw and take no lock; any thread may call them.
namespace XMP {

// One simple XMP property. Prefixes and names are letters and digits only: they go into
// regular expressions unescaped. A property is the namespace and the name: a packet that
// binds the namespace to another prefix (the old "xap" for "xmp") holds it under that one.
struct Field
{
    QString prefix;       // written when the packet binds no prefix to the namespace
    QString name;         // local name
    QString namespaceUri; // declared with xmlns: when the prefix is not yet declared
};

// A photo's cull fields: star rating (0 is none), colour class (0 is none, 1 to 8 name the
// entries of ColorClasses) and tag.
struct Fields
{
    qint64 rating = 0;
    qint64 colorClass = 0;
    bool tagged = false;
    friend bool operator==(const Fields &, const Fields &) = default;
};

// The error of every metadata writer: the file named in it was left exactly as it was.
class WriteError : public Korvelo::Error
{
public:
    enum class Reason {
        WouldBreakFile, // the edited packet would not parse
        CannotEdit,     // the file's structure leaves no safe way to make the edit
        Signed,         // the file carries Content Credentials
        NotXMP,         // the file is not XMP text that can be changed safely
        ReadOnly,       // the file or its file system is read-only or locked
        FileFailed,     // reading or writing failed; error() holds the errno value
        BackupFailed,   // its safety copy could not be made; error() holds the errno value
    };

    static WriteError wouldBreakFile(const QString &path);
    static WriteError cannotEdit(const QString &path);
    static WriteError signedFile(const QString &path);
    static WriteError notXMP(const QString &path);
    static WriteError readOnly(const QString &path, int error = 0);
    // A sidecar or packet past SidecarFile::largest (NotXMP, error() EFBIG).
    static WriteError tooLarge(const QString &path);
    // XMP whose structure an edit can't keep readable (NotXMP): see isEditable().
    static WriteError unsafeLayout(const QString &path);
    // EROFS, EPERM and EACCES read as readOnly(), EFBIG as tooLarge().
    static WriteError fileFailed(const QString &path, int error);
    static WriteError backupFailed(const QString &path, int error);

    Reason reason() const noexcept { return m_reason; }
    const QString &path() const noexcept { return m_path; }
    int error() const noexcept { return m_error; }

private:
    WriteError(Reason reason, const QString &path, const QString &sentence, int error);
    Reason m_reason;
    QString m_path;
    int m_error;
};

// The packet every new sidecar and every embedded packet without XMP starts from.
const QString &emptyPacket();

// A stored packet's text. Packets may be UTF-8, UTF-16 or UTF-32 (told by a byte-order
// mark or by the zero bytes around the leading "<"); NUL bytes that pad the end are not
// part of it. Strict: none when the bytes are not valid UTF-8 or do not fill whole UTF-16
// or UTF-32 units, so a packet is never "repaired" by replacement characters and written
// back (a lone surrogate comes through, and isWellFormed refuses it). The text of a packet
// that was not UTF-8 has an XML declaration's encoding changed to UTF-8, for it is written
// as UTF-8.
std::optional<QString> decode(QByteArrayView bytes);

// The text with control characters taken out of its packet wrapper's begin attribute
// (`<?xpacket begin="…"?>`), where some writers leave a stray byte such as 0x1A that XML
// can't hold. The attribute only marks the encoding, and other readers ignore the byte:
// left in, it would make the whole sidecar unreadable.
QString withCleanWrapper(const QString &text);

// The packet ready for an edit that may add properties: the text itself when it has an
// rdf:Description; with an empty one added to its rdf:RDF when it has none; none when it
// has no rdf:RDF either, so no edit could land in it.
std::optional<QString> withDescription(const QString &text);

// The packet in the plain form XMP readers take. RDF lets a property name its value, a
// blank node, with rdf:nodeID and give the node at the top of rdf:RDF, as general RDF
// writers do; here each such node goes in place of the property that names it, a
// description typed as a container (rdf:type Bag, Seq or Alt, members rdf:_1, rdf:_2, ...)
// becomes that container, and the node keeps the namespaces it was given. The text
// itself when it names no node; none when the names don't pair up one to one (a node
// named twice or never given, a node inside itself) or a node has no plain form.
std::optional<QString> plainForm(const QString &text);

// Held for the whole read-modify-write of every sidecar and every rewrite of a photo
// file's embedded metadata, process-wide. Recursive: a writer may call another writer.
// Under it only the pattern cache's lock and OwnWrites' lock may be taken.
std::recursive_mutex &fileLock();

// ---- Text primitives, shared with the IPTC writer --------------------------------------

// The compiled pattern, cached by pattern text for the life of the process.
QRegularExpression regex(const QString &pattern);

// Escapes a value for an attribute or element: &, " and < (in that order).
QString escape(const QString &value);

// The prefixes of ASCII letters, digits and underscores that the packet's start tags bind
// to `namespaceUri` somewhere, in the order of their first declaration. The same prefix may
// stand for another namespace elsewhere: where a name stands, only the declarations in
// scope tell (matchesIn).
QStringList prefixesBoundTo(const QString &namespaceUri, const QString &text);

// The matches of `pattern`, in text order, whose named capture "prefix" stands for the
// property's namespace where it is written: bound to it by the declarations in scope
// there, or, bound by none, the property's own prefix (pieces of packets declare nothing).
// A prefix that stands for another namespace there names another property. The pattern
// names the property as prefix:name, its match starting at the prefix or at the one
// character before it (a "<", or a white space looked behind).
QList<QRegularExpressionMatch> matchesIn(const Field &field, const QString &pattern, const QString &text);

// The first attribute form (prefix:name="value", double quotes only) and element form
// (<prefix:name>value</prefix:name>, no attributes on the opening tag) of the property
// (matchesIn); captured("value") holds the value as it stands in the packet and
// captured("prefix") its prefix.
QRegularExpressionMatch attributeMatch(const Field &field, const QString &text);
QRegularExpressionMatch elementMatch(const Field &field, const QString &text);

// Whether the packet holds the property in any form, empty included.
bool holds(const Field &field, const QString &text);

// The property's value exactly as written (entities unresolved, blanks kept), attribute
// form first; none when absent.
std::optional<QString> value(const Field &field, const QString &text);

// Sets (a value) or removes (none) a simple property, changing an existing one in place in
// its own form and under its own prefix, and adding a new one with insertAttribute.
QString set(const Field &field, const std::optional<QString> &value, const QString &text);

// Removes the first attribute form of the property together with the whitespace before
// it; the text unchanged when there is none.
QString removeAttribute(const Field &field, const QString &text);

// Adds the property in attribute form where placement() puts it. The text unchanged when
// there is no rdf:Description.
QString insertAttribute(const Field &field, const QString &value, const QString &text);

// A tag's position in a text: [begin, end), end just after its ">".
struct TagRange
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype length() const { return end - begin; }
    friend bool operator==(const TagRange &, const TagRange &) = default;
};

// Where a new property goes: the opening tag of an outermost rdf:Description and the
// prefix to write it under.
struct Placement
{
    TagRange tag;
    QString prefix;
    bool declared = false; // the prefix stands for the namespace there already
};

// The first description whose own tag binds a prefix to the property's namespace (its
// own prefix first), under that prefix; else the first description, under a prefix bound
// to the namespace in scope there, else under its own prefix, numbered when that one
// stands for another namespace there, to be declared on the tag. None when there is no
// rdf:Description.
std::optional<Placement> placement(const Field &field, const QString &text);

// The outermost opening tags of an element, in text order; nested ones are skipped.
QList<TagRange> openingTags(const QString &element, const QString &text);

// What goes between attributes added to a tag: a line feed and the indentation of the
// tag's own attribute lines when they stand one per line, else one blank.
QString attributeSeparator(const QString &tagText);

// The text in UTF-8, as it is parsed and stored; none when it is longer than the largest
// packet a file reader takes (SidecarFile::largest), told before a copy is made: a parse
// holds many times a text's size in memory.
std::optional<QByteArray> utf8WithinLimit(const QString &text);

// Whether edits land where readers look: every rdf:RDF and rdf:Description element
// is in the RDF namespace (new properties' markup uses that prefix), and every xmpmeta
// or xapmeta element around an rdf:RDF is in Adobe's "adobe:ns:meta/". Readers find
// nothing in a packet that binds those prefixes to other namespaces, so a write there
// would report a change that no one sees.
bool isEditable(const QString &text);

// Whether the text, encoded as UTF-8, parses as XML with namespaces and holds no DTD or
// entity declarations (XMP forbids them, and other readers would expand them). A text
// past utf8WithinLimit() is not.
bool isWellFormed(const QString &text);

// ---- Cull fields --------------------------------------------------------------------
// Stored where Photo Mechanic reads and writes them (photomechanic:ColorClass, Tagged and
// Prefs), in xmp:Rating, in xmp:Label when the classes sync their names to labels, and the
// lock flag in the program's own korvelo:Locked.

Fields read(const QString &text, const ColorClasses &classes);
// The same for a file read as UTF-8; a missing, unreadable or non-UTF-8 file gives the
// default fields.
Fields readFile(const QString &path, const ColorClasses &classes);
// Writes the cull fields into a packet. `frameNumber` (six characters) goes into Prefs
// unless Prefs already carries a frame, which is kept.
QString patch(const QString &text, const Fields &fields, const QString &frameNumber, const ColorClasses &classes);
QString withTagged(const QString &text, const ColorClasses &classes);
// Fills in an in-camera rating (1 to 5) when the packet has no rating yet.
QString withCameraRating(const QString &text, qint64 rating, const ColorClasses &classes);
// The in-camera stars of a photo file (the full lookup, not the quick one).
int cameraRating(const QString &photo);
bool isLocked(const QString &text);
QString withLocked(const QString &text);

// ---- Sidecars ---------------------------------------------------------------------------

// The setting "captionSignedOriginals": whether embedded metadata of files that carry
// Content Credentials may be rewritten.
bool captionSignedOriginals();

// The packet that a photo keeping its metadata in a sidecar carries inside itself, where
// other programs write theirs: a PNG's, a WebP's or a DNG's. Until the photo has a sidecar
// this packet stands for one: the photo shows its values, and its first sidecar starts
// from it. None for other files, and when the packet is not well-formed UTF-8 XMP or is
// past SidecarFile::largest.
std::optional<QString> ownPacket(const QString &photo);

// The text that a photo keeping its metadata in `sidecar` shows and is edited from: the
// sidecar's, or while there is none the photo's own packet. None when neither is there,
// and when the sidecar can't be read or is not UTF-8.
std::optional<QString> sidecarText(const QString &sidecar, const QString &photo);

// The text of a new sidecar: the photo's own packet, else the empty packet; with the
// camera's stars for a RAW file whose packet has no rating.
QString newSidecar(const std::optional<QString> &photo);

// Keeps the first version of a text file under `root` followed by the file's full path.
// An existing copy is never replaced. Throws WriteError (backupFailed) naming `path`.
void backupOnce(const QString &path, const QString &contents, const QString &root);
// The same for a file's bytes (a photo before its first rewrite). The copy is written
// through a flushed temporary and renamed into place, so it is whole or absent. With
// `readFrom`, the file still open that `contents` were read from, the kernel copies them
// from its cached pages where it can (AtomicFile::createCopy).
void backupOnce(const QString &path, const QByteArray &contents, const QString &root, int readFrom = -1);

// Where the safety copy of a file lies: /a/b/IMG_1.XMP at root/a/b/IMG_1.XMP.
QString backupPath(const QString &path, const QString &root);

// The read-modify-write of a sidecar, under fileLock(): the edit gets the sidecar's text,
// or none when there is no sidecar yet, and gives the new text (it may throw to refuse).
// A text that comes back unchanged is not written; otherwise it must parse, the sidecar
// must not be locked, its old text is kept once under `backupRoot`, and the new text is
// written atomically. Throws WriteError and leaves the sidecar as it was: notXMP for an
// existing sidecar that is not well-formed UTF-8 XMP, wouldBreakFile for an edit that
// would not parse, readOnly, fileFailed and backupFailed.
using SidecarEdit = std::function<QString(const std::optional<QString> &old)>;
void rewriteSidecar(const QString &sidecar, const std::optional<QString> &backupRoot, const SidecarEdit &edit);

// Asks a write that creates a sidecar to start from the photo's in-camera stars. Only for a
// caller that never set the photo's rating: a rating cleared to 0 must stay 0, whatever the
// camera gave, so the photo alone never seeds anything.
struct RatingSeed
{
    QString photo;
};

// Writes the cull fields into a sidecar under fileLock(): read, patch, check, one-time
// safety copy under `backupRoot`, atomic write. A new sidecar starts from the own packet
// of `photo`, the photo the sidecar belongs to, when it has one. An unchanged text is not
// written. Throws WriteError and leaves the sidecar as it was whenever it can't be written
// safely: not UTF-8 XMP, read-only, an edit that would not parse or would not land, a
// failed copy or write.
void write(const Fields &fields, const QString &sidecar, const QString &frameNumber, const ColorClasses &classes,
           const std::optional<QString> &backupRoot = std::nullopt, const std::optional<RatingSeed> &seed = std::nullopt,
           const std::optional<QString> &photo = std::nullopt);

// The cull fields to write, given the text the sidecar holds when the write reads it under
// fileLock() (while there is no sidecar, the text its first one starts from): a caller
// that changes some fields keeps the others as they stand in the file, with no read of
// its own that another writer could make stale.
using FieldsEdit = std::function<Fields(const QString &text)>;
// The same write with the fields `edit` gives; a seed counts only when they have no rating.
void write(const FieldsEdit &edit, const QString &sidecar, const QString &frameNumber, const ColorClasses &classes,
           const std::optional<QString> &backupRoot = std::nullopt, const std::optional<RatingSeed> &seed = std::nullopt,
           const std::optional<QString> &photo = std::nullopt);

} // namespace XMP
