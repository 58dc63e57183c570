/*
 * Joins an XMP packet with its extension and splits one that is too large for its room. Everything
 * rests on a scan that records where descriptions and their properties stand in the text; changes
 * are then made by cutting and inserting text, so the rest keeps its wording. The recorded
 * positions hold only for the scanned text, which is why cuts run from back to front and altered
 * text is scanned again. Namespace declarations travel with whatever is moved, as a property may
 * depend on prefixes bound on its ancestors. Text that can't be scanned gives no result, or no
 * names where a set is asked for.
 */
#include "KorveloCore/Metadata/Embedded/ExtendedXMP.h"

#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpMarkup.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ExtendedXMP {

namespace {

// Links the two parts: split writes the extension's digest here, guid reads it, and merged removes
// it because the joined text no longer refers to an extension.
const XMP::Field noteField{QStringLiteral("xmpNote"), QStringLiteral("HasExtendedXMP"), QStringLiteral("http://ns.adobe.com/xmp/note/")};

using Declarations = XmpMarkup::Declarations; // later ones win

// Half open: end is the position after the last character.
struct Range
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype length() const { return end - begin; }
};

// Positions index the text that was scanned. Only child elements are listed as properties; those
// written as attributes are found later by propertiesOf.
struct Description
{
    Range element;
    Range startTag;
    Declarations inherited; // declared on its ancestors
    QList<Range> properties;
};

struct Scan
{
    QList<Description> descriptions;
    qsizetype rdfClose = -1; // where "</rdf:RDF>" begins
};

// A tag's extent as a range.
Range rangeOf(const XmpMarkup::Tag &tag)
{
    return {tag.begin, tag.end};
}

// An element that is open at the current point of the scan. The frames below it on the stack are
// its ancestors.
struct Frame
{
    QString name;
    qsizetype begin = 0;
    Declarations declared;
    qsizetype description = -1; // index of the description this element is, if any
    bool property = false;      // a direct child of a description
};

// Looks from the element itself outwards, and backwards within each element, so the nearest and
// latest binding wins. The result is empty when the prefix isn't bound.
QString uriOf(const QString &prefix, const QList<Frame> &stack, const Declarations &own)
{
    for (auto it = own.crbegin(); it != own.crend(); ++it)
        if (it->first == prefix)
            return it->second;
    for (auto frame = stack.crbegin(); frame != stack.crend(); ++frame)
        for (auto it = frame->declared.crbegin(); it != frame->declared.crend(); ++it)
            if (it->first == prefix)
                return it->second;
    return {};
}

bool isRdf(const QString &qname, const QString &local, const QList<Frame> &stack, const Declarations &own)
{
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    // Compares the namespace the prefix is bound to, not its spelling, so a packet that binds "r"
    // to RDF's namespace and writes "r:RDF" is recognised too. A name without a prefix doesn't
    // match.
    return colon > 0 && qname.mid(colon + 1) == local && uriOf(qname.left(colon), stack, own) == XmpNamespace::rdf;
}

std::optional<Scan> scan(const QString &text)
{
    // Goes over the tags once, with a stack of open elements. A closing tag that doesn't match the
    // innermost open element, an element left open or the lack of a closing RDF tag makes the scan
    // fail, since positions from such text couldn't be relied on for cutting.
    Scan result;
    QList<Frame> stack;
    qsizetype at = 0;
    while (const auto tag = XmpMarkup::nextTag(text, at)) {
        at = tag->end;
        if (tag->closing) {
            if (stack.isEmpty() || stack.last().name != tag->name)
                return std::nullopt;
            const Frame frame = stack.takeLast();
            if (frame.description >= 0)
                result.descriptions[frame.description].element.end = tag->end;
            // An rdf:Description nested in a property isn't directly inside rdf:RDF and so isn't
            // recorded, which leaves the last recorded description as the one this property
            // belongs to.
            if (frame.property)
                result.descriptions.last().properties.append({frame.begin, tag->end});
            // The frame is off the stack by now, so its own declarations are passed separately.
            // Only the first match is kept, and its start is the place where merged inserts.
            if (result.rdfClose < 0 && isRdf(frame.name, QStringLiteral("RDF"), stack, frame.declared))
                result.rdfClose = tag->begin;
            continue;
        }
        Frame frame{tag->name, tag->begin, XmpMarkup::declarationsOf(QStringView(text).sliced(tag->begin, tag->end - tag->begin))};
        // The parent's name is resolved against its own declarations and the frames below it, as
        // it would have been when it was opened.
        const bool inRdf = !stack.isEmpty() && isRdf(stack.last().name, QStringLiteral("RDF"), stack.first(stack.size() - 1), stack.last().declared);
        if (inRdf && isRdf(tag->name, QStringLiteral("Description"), stack, frame.declared)) {
            Description description;
            // Right for an element that closes itself; otherwise the end moves when the closing
            // tag is met.
            description.element = rangeOf(*tag);
            description.startTag = rangeOf(*tag);
            for (const Frame &outer : std::as_const(stack))
                description.inherited += outer.declared;
            frame.description = result.descriptions.size();
            result.descriptions.append(description);
        } else if (!stack.isEmpty() && stack.last().description >= 0) {
            frame.property = true;
        }
        // An empty element has no closing tag to pop it, so it isn't pushed and its range is
        // recorded at once.
        if (tag->empty) {
            if (frame.property)
                result.descriptions.last().properties.append(rangeOf(*tag));
            continue;
        }
        stack.append(frame);
    }
    if (!stack.isEmpty() || result.rdfClose < 0)
        return std::nullopt;
    return result;
}

// The declarations of `inherited` that a description's own start tag lacks, as attributes.
QString missingDeclarations(QStringView startTag, const Declarations &inherited)
{
    QString added;
    QStringList seen;
    // Runs backwards and remembers the prefixes met, so each is written once with its latest
    // binding; the same attribute twice would be malformed XML. The "=" in the search keeps
    // "xmlns:x" from matching "xmlns:xmp".
    for (auto it = inherited.crbegin(); it != inherited.crend(); ++it) {
        if (seen.contains(it->first) || startTag.contains(QStringLiteral("xmlns:") + it->first + QLatin1Char('=')))
            continue;
        seen.append(it->first);
        added += QStringLiteral(" xmlns:") + it->first + QStringLiteral("=\"") + XMP::escape(it->second) + QLatin1Char('"');
    }
    return added;
}

// A description's text with the declarations it inherited written on its own start tag.
QString standingAlone(const QString &text, const Description &description)
{
    const QStringView startTag = QStringView(text).sliced(description.startTag.begin, description.startTag.length());
    // The place just before the tag's end: for "<a/>" it is 4 - 2 = 2, before the slash, and for
    // "<a>" it is 3 - 1 = 2.
    const qsizetype close = startTag.endsWith(QLatin1String("/>")) ? startTag.size() - 2 : startTag.size() - 1;
    return startTag.first(close).toString() + missingDeclarations(startTag, description.inherited) + startTag.sliced(close).toString()
        + QStringView(text).sliced(description.startTag.end, description.element.end - description.startTag.end).toString();
}

// The range with the blanks and line breaks before it.
Range withLeadingSpace(const QString &text, Range range)
{
    // Cutting the blanks along with an element keeps empty lines from piling up where elements
    // were removed.
    while (range.begin > 0 && text[range.begin - 1].isSpace())
        --range.begin;
    return range;
}

using Name = PropertyName;

// A property element that split may move to the extension.
struct Candidate
{
    Range range;
    qsizetype description = 0;
    bool extended = false; // the extension held it before
};

// The namespace and local name of a qualified name; no namespace when its prefix is not
// declared (xml:, or a packet that never bound it).
Name nameOf(const QString &qname, const Declarations &declarations)
{
    // With "dc" bound, "dc:title" gives its namespace and "title". Without a colon the prefix is
    // empty and the whole text is the local name.
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    const QString prefix = qname.left(qMax(colon, 0));
    for (auto it = declarations.crbegin(); it != declarations.crend(); ++it)
        if (it->first == prefix)
            return {it->second, qname.mid(colon + 1)};
    return {QString(), qname.mid(colon + 1)};
}

// One property of a description: where it stands and what it is.
struct Property
{
    Range range;
    Name name;
};

// The declarations in force on a scanned description's start tag.
Declarations declarationsOn(const QString &text, const Description &description)
{
    // The start tag's own declarations come last because nameOf searches from the end and must
    // meet them first.
    return description.inherited + XmpMarkup::declarationsOf(text.mid(description.startTag.begin, description.startTag.length()));
}

// The name of one of a scanned description's property elements, at `range`.
Name elementName(const QString &text, const Description &description, const Range &range)
{
    // The range comes from a scan, so a tag is known to begin there and the result can be used
    // unchecked.
    const auto tag = XmpMarkup::nextTag(text, range.begin);
    return nameOf(tag->name, declarationsOn(text, description) + XmpMarkup::declarationsOf(QStringView(text).sliced(tag->begin, tag->end - tag->begin)));
}

// The properties of a scanned description: the attributes of its start tag (less
// declarations and RDF's own) and its child elements.
QList<Property> propertiesOf(const QString &text, const Description &description)
{
    const QString startTag = text.mid(description.startTag.begin, description.startTag.length());
    const Declarations declarations = declarationsOn(text, description);
    QList<Property> found;
    // The match includes the blanks before the attribute, so removing its range leaves no double
    // space. Names without a prefix aren't matched.
    static const QRegularExpression attribute(QStringLiteral(R"re(\s+([A-Za-z_][\w.-]*:[\w.-]+)\s*=\s*(?:"[^"]*"|'[^']*'))re"));
    auto attributes = attribute.globalMatch(startTag);
    while (attributes.hasNext()) {
        const auto match = attributes.next();
        const Name name = nameOf(match.captured(1), declarations);
        if (match.captured(1).startsWith(QLatin1String("xmlns:")) || name.first.isEmpty() || name.first == XmpNamespace::rdf)
            continue;
        // Matches are counted from the start tag, so its position is added to get one in the whole
        // text.
        found.append({{description.startTag.begin + match.capturedStart(), description.startTag.begin + match.capturedEnd()}, name});
    }
    for (const Range &range : description.properties)
        found.append({withLeadingSpace(text, range), elementName(text, description, range)});
    return found;
}

} // namespace

std::optional<QString> guid(const QString &standard)
{
    const auto value = XMP::value(noteField, standard);
    // \z allows nothing after the 32 digits, whereas $ would also accept a closing line break.
    static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]{32}\\z"));
    return value && hex.match(*value).hasMatch() ? value : std::nullopt;
}

std::optional<QString> merged(const QString &standard, const QString &extension)
{
    const auto into = scan(standard);
    const auto from = scan(extension);
    if (!into || !from)
        return std::nullopt;
    QString added;
    // Each description is copied whole with the declarations it inherited, since it leaves the
    // ancestors that made them.
    for (const Description &description : from->descriptions)
        added += QStringLiteral("  ") + standingAlone(extension, description) + QLatin1Char('\n');
    QString text = standard;
    text.insert(into->rdfClose, added + QLatin1Char(' '));
    // The joined text is what gets edited; a split on writing names a new extension.
    return XMP::set(noteField, std::nullopt, text);
}

std::optional<QString> withSecond(const QString &first, const QString &second)
{
    const auto into = scan(first);
    const auto from = scan(second);
    if (!into || !from)
        return std::nullopt;
    // Names are pairs of namespace and local name, so a property counts as held even if the two
    // packets use different prefixes for it.
    QSet<Name> held;
    for (const Description &description : into->descriptions)
        for (const Property &property : propertiesOf(first, description))
            held.insert(property.name);
    // What the first packet holds is what readers take; the second's copy goes, and a
    // description left with nothing goes whole.
    QList<Range> removed;
    qsizetype kept = 0;
    for (const Description &description : from->descriptions) {
        const QList<Property> properties = propertiesOf(second, description);
        QList<Range> duplicates;
        for (const Property &property : properties)
            if (held.contains(property.name))
                duplicates.append(property.range);
        // Also true for a description with no properties, 0 of 0. The whole element is then listed
        // instead of its properties, so no two ranges overlap.
        if (duplicates.size() == properties.size()) {
            removed.append(withLeadingSpace(second, description.element));
        } else {
            removed += duplicates;
            ++kept;
        }
    }
    if (kept == 0)
        return first;
    // Last range first: each cut shifts only what follows it, so the positions still to be used
    // stay right.
    std::sort(removed.begin(), removed.end(), [](const Range &a, const Range &b) { return a.begin > b.begin; });
    QString rest = second;
    for (const Range &range : std::as_const(removed))
        rest.remove(range.begin, range.length());
    // The cuts have made the earlier scan of the second packet stale; merged scans the shortened
    // text afresh.
    return merged(first, rest);
}

QSet<PropertyName> propertyNames(const QString &packet)
{
    QSet<PropertyName> names;
    if (const auto found = scan(packet))
        for (const Description &description : found->descriptions)
            for (const Property &property : propertiesOf(packet, description))
                names.insert(property.name);
    return names;
}

std::optional<Split> split(const QString &packet, qint64 room, const QSet<PropertyName> &extended)
{
    const auto found = scan(packet);
    if (!found)
        return std::nullopt;
    QList<Candidate> candidates;
    for (qsizetype d = 0; d < found->descriptions.size(); ++d) {
        const Description &description = found->descriptions[d];
        // Only child elements can move. Properties written as attributes stay in the standard
        // packet and count towards its size.
        for (const Range &property : description.properties)
            candidates.append({property, d, extended.contains(elementName(packet, description, property))});
    }
    // Properties that were in the extension before come first, then the longest, so that few need
    // to move. Equal lengths keep their order in the packet.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.extended != b.extended ? a.extended : a.range.length() > b.range.length();
    });
    const qsizetype returning = std::count_if(candidates.cbegin(), candidates.cend(), [](const Candidate &c) { return c.extended; });
    // The whole packet fits and nothing has to go back to an extension, so extension and GUID stay
    // empty.
    if (returning == 0 && packet.toUtf8().size() <= room)
        return Split{packet, {}, {}};

    // Sizes are counted, not built, until the largest properties moved out should leave
    // enough room; then the standard packet is built and measured.
    const QString placeholder(32, QLatin1Char('0'));
    // The placeholder has the 32 characters of an MD5 digest in hex, so the note takes its final
    // size before the digest is known.
    const qint64 noted = XMP::set(noteField, placeholder, packet).toUtf8().size();
    qint64 size = noted;
    qsizetype moving = 0;
    const auto move = [&] {
        const Range removed = withLeadingSpace(packet, candidates[moving].range);
        // The room is in bytes, so the cut is counted as UTF-8, with the blanks that go with it.
        size -= QStringView(packet).sliced(removed.begin, removed.length()).toUtf8().size();
        ++moving;
    };
    // These move whatever the size, so what was extended stays extended.
    while (moving < returning)
        move();
    QString standard;
    while (true) {
        // With room for 65000 bytes and a counted size of 70000, moving 3000 leaves 67000, still
        // too much; 2500 more leaves 64500 and the loop stops.
        while (size > room && moving < candidates.size())
            move();
        QList<Candidate> moved = candidates.first(moving);
        std::sort(moved.begin(), moved.end(), [](const Candidate &a, const Candidate &b) { return a.range.begin > b.range.begin; });
        standard = packet;
        for (const Candidate &candidate : std::as_const(moved)) {
            const Range removed = withLeadingSpace(packet, candidate.range);
            standard.remove(removed.begin, removed.length());
        }
        // The count is an estimate; this measured size decides.
        const qint64 built = XMP::set(noteField, placeholder, standard).toUtf8().size();
        if (built <= room)
            break;
        // Everything movable has gone and the rest is still too large, so the packet can't be
        // split to fit.
        if (moving == candidates.size())
            return std::nullopt;
        // This is above the room, so the inner loop moves at least one more property and the outer
        // loop comes to an end.
        size = built; // measured: more must move
    }

    QList<Candidate> moved = candidates.first(moving);
    // Back to packet order for writing; the sort above was for cutting.
    std::sort(moved.begin(), moved.end(), [](const Candidate &a, const Candidate &b) { return a.range.begin < b.range.begin; });
    Declarations declarations;
    QString properties;
    for (const Candidate &candidate : std::as_const(moved)) {
        const Description &description = found->descriptions[candidate.description];
        // Properties of several descriptions end up under one, so the declarations of each are
        // gathered for its start tag, inherited ones before the description's own.
        declarations += description.inherited;
        declarations += XmpMarkup::declarationsOf(packet.mid(description.startTag.begin, description.startTag.length()));
        properties += QStringLiteral("\n   ") + packet.mid(candidate.range.begin, candidate.range.length());
    }
    // The wrapper binds x and rdf itself; a packet that gave them other meanings stays whole.
    for (const auto &[prefix, uri] : std::as_const(declarations)) {
        if ((prefix == QLatin1String("x") && uri != XmpNamespace::xmpMeta)
            || (prefix == QLatin1String("rdf") && uri != XmpNamespace::rdf))
            return std::nullopt;
    }
    const QString startTag = QStringLiteral("<rdf:Description rdf:about=\"\"");
    const QString extension = QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"") + XmpNamespace::rdf
        + QStringLiteral("\">\n  ") + startTag
        + missingDeclarations(QStringLiteral("xmlns:rdf= xmlns:x="), declarations) + QLatin1Char('>') + properties
        + QStringLiteral("\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n");
    Split result;
    result.extension = extension.toUtf8();
    // The digest is taken over the final bytes of the extension, so any later change to them would
    // break the link. Upper-case hex gives the 32 digits that guid accepts.
    result.guid = QCryptographicHash::hash(result.extension, QCryptographicHash::Md5).toHex().toUpper();
    result.standard = XMP::set(noteField, QString::fromLatin1(result.guid), standard);
    return result;
}

} // namespace ExtendedXMP
