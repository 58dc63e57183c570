#pragma once

#include "Platform/Error.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <mutex>
#include <optional>

// XMP read and written as text. There is no XMP object model: single properties are found,
// replaced, inserted and removed in the packet text with regular expressions and a small tag
// scanner, and every other character of the packet is kept, so properties that other
// programs wrote survive every change made here. A full XML parse only checks an edited
// packet before it is written.
//
// Reading functions never throw and take no lock; any thread may call them.
namespace XMP {

// One simple XMP property. Prefixes and names are letters and digits only: they go into
// regular expressions unescaped.
struct Field
{
    QString prefix;       // as written in the packet
    QString name;         // local name
    QString namespaceUri; // declared with xmlns: when the prefix is not yet declared
};

// The error of every metadata writer: the file named in it was left exactly as it was.
class WriteError : public Korvelo::Error
{
public:
    enum class Reason {
        WouldBreakFile, // the edited packet would not parse
        Signed,         // the file carries Content Credentials
        NotXMP,         // the file is not XMP text that can be edited safely
        ReadOnly,       // the file is marked read-only or locked
        FileFailed,     // reading or writing failed; error() holds the errno value
    };

    static WriteError wouldBreakFile(const QString &path);
    static WriteError signedFile(const QString &path);
    static WriteError notXMP(const QString &path);
    static WriteError readOnly(const QString &path);
    static WriteError fileFailed(const QString &path, int error);

    Reason reason() const noexcept { return m_reason; }
    const QString &path() const noexcept { return m_path; }
    int error() const noexcept { return m_error; }

private:
    WriteError(Reason reason, const QString &path, const QString &ending, int error = 0);
    Reason m_reason;
    QString m_path;
    int m_error;
};

// The packet every new sidecar and every embedded packet without XMP starts from.
const QString &emptyPacket();

// Held for the whole read-modify-write of every sidecar and every rewrite of a photo
// file's embedded metadata, process-wide. Recursive: a writer may call another writer.
// Under it only the pattern cache's lock and OwnWrites' lock may be taken.
std::recursive_mutex &fileLock();

// ---- Text primitives, shared with the IPTC writer --------------------------------------

// The compiled pattern, cached by pattern text for the life of the process.
QRegularExpression regex(const QString &pattern);

// Escapes a value for an attribute or element: &, " and < (in that order).
QString escape(const QString &value);

// The first attribute form (prefix:name="value", double quotes only) and element form
// (<prefix:name>value</prefix:name>, no attributes on the opening tag); captured(1) holds
// the value as it stands in the packet.
QRegularExpressionMatch attributeMatch(const Field &field, const QString &text);
QRegularExpressionMatch elementMatch(const Field &field, const QString &text);

// The property's value exactly as written (entities unresolved, blanks kept), attribute
// form first; none when absent.
std::optional<QString> value(const Field &field, const QString &text);

// Sets (a value) or removes (none) a simple property, changing an existing one in place in
// its own form and adding a new one as an attribute of the first rdf:Description.
QString set(const Field &field, const std::optional<QString> &value, const QString &text);

// Removes the first attribute form of the property together with the whitespace before
// it; the text unchanged when there is none.
QString removeAttribute(const Field &field, const QString &text);

// Adds the property in attribute form to the rdf:Description that declares its prefix,
// else the first one, declaring the prefix when needed; the text unchanged when there is
// no rdf:Description.
QString insertAttribute(const Field &field, const QString &value, const QString &text);

// A tag's position in a text: [begin, end), end just after its ">".
struct TagRange
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype length() const { return end - begin; }
    friend bool operator==(const TagRange &, const TagRange &) = default;
};

// The outermost opening tags of an element, in text order; nested ones are skipped.
QList<TagRange> openingTags(const QString &element, const QString &text);

// What goes between attributes added to a tag: a line feed and the indentation of the
// tag's own attribute lines when they stand one per line, else one blank.
QString attributeSeparator(const QString &tagText);

// Whether the text, encoded as UTF-8, parses as XML with namespaces and holds no DTD or
// entity declarations (XMP forbids them, and other readers would expand them).
bool isWellFormed(const QString &text);

} // namespace XMP
