#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/RecentAnswers.h"
#include "KorveloCore/Metadata/XmpMarkup.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringMatcher>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace XMP {

namespace {

QString qualified(const QString &prefix, const Field &field)
{
    return prefix + QLatin1Char(':') + field.name;
}

// A prefix in a pattern: an XML name without a colon, captured as "prefix".
const QString anyPrefix = QStringLiteral("(?<prefix>[A-Za-z_][\\w.-]*)");

// The scan of the text this thread looked up last. Shared, so that a scan held by a caller
// outlives the next text's.
using Scans = RecentAnswers<QString, std::shared_ptr<const XmpMarkup>, 1>;

Scans &scans()
{
    thread_local Scans scanned;
    return scanned;
}

// The markup of `text`, scanned once however many properties are looked up in it: reading
// or patching a packet asks for it for each property, mostly of the same text.
std::shared_ptr<const XmpMarkup> markupOf(const QString &text)
{
    return scans().of(text, [](const QString &scannedText) { return std::make_shared<const XmpMarkup>(scannedText); });
}

// `text` with `removed` characters at `at` replaced by `replacement`. Its markup is
// carried over from the text's, for the edits that follow mostly look up the next
// property in the text this one made.
QString replaced(const QString &text, qsizetype at, qsizetype removed, const QString &replacement)
{
    QString result = text;
    result.replace(at, removed, replacement);
    scans().remember(result, std::make_shared<const XmpMarkup>(markupOf(text)->edited(result, at, removed, replacement.size())));
    return result;
}

bool isLineWhitespace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Any character a prefix may hold, and more: reaching back too far only starts the match
// earlier.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

bool isWhitespace(QChar c)
{
    return isLineWhitespace(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

qsizetype startOfRun(const QString &text, qsizetype position, bool (*belongs)(QChar))
{
    while (position > 0 && belongs(text.at(position - 1)))
        --position;
    return position;
}

// The expressions that find a property by its local name in each of its forms, made once
// per name and thread: a packet is read and patched by looking its properties up one by
// one, and each lookup would otherwise build its pattern anew and find it in regex()'s
// shared cache.
struct NamePatterns
{
    QRegularExpression attribute; // prefix:name="value"
    QRegularExpression element;   // <prefix:name>value</prefix:name>
    QRegularExpression anyForm;   // prefix:name as an attribute's or an element's name
    QStringMatcher named;         // ":name", which every match holds
};

const NamePatterns &patternsFor(const QString &name)
{
    // A node-based map: the patterns a caller holds stay where they are when others are added.
    thread_local std::map<QString, NamePatterns> made;
    auto found = made.find(name);
    if (found == made.end()) {
        const QString qualified = anyPrefix + QLatin1Char(':') + name;
        NamePatterns patterns{
            regex(QStringLiteral("(?<=\\s)") + qualified + QStringLiteral("\\s*=\\s*\"(?<value>[^\"]*)\"")),
            regex(QLatin1Char('<') + qualified + QStringLiteral(">(?<value>[^<]*)</\\k<prefix>:") + name + QLatin1Char('>')),
            regex(QStringLiteral("(?:(?<=\\s)|<)") + qualified + QStringLiteral("(?=[\\s=/>])")),
            QStringMatcher(QLatin1Char(':') + name),
        };
        found = made.emplace(name, std::move(patterns)).first;
    }
    return found->second;
}

// The first `wanted` matches of matchesIn(), found by `expression`; `named` finds ":name".
QList<QRegularExpressionMatch> propertyMatches(const Field &field, const QRegularExpression &expression, const QStringMatcher &named,
                                               const QString &text, qsizetype wanted)
{
    QList<QRegularExpressionMatch> found;
    std::shared_ptr<const XmpMarkup> markup; // scanned at the first candidate only: most patterns match nothing
    // A match starts at its prefix or just before it, and no match lies wholly between the
    // last one and the next ":name": the expression is tried from there, as a global match
    // would go on, and never over a text that doesn't name the property.
    for (qsizetype from = 0; found.size() < wanted;) {
        const qsizetype name = named.indexIn(text, from);
        if (name < 0)
            break;
        const QRegularExpressionMatch candidate = expression.match(text, std::max(from, startOfRun(text, name, isNameCharacter) - 1));
        if (!candidate.hasMatch())
            break;
        from = std::max(candidate.capturedEnd(), candidate.capturedStart() + 1);
        if (!markup)
            markup = markupOf(text);
        const QString prefix = candidate.captured(QStringLiteral("prefix"));
        const std::optional<QString> uri = markup->uri(prefix, candidate.capturedStart(QStringLiteral("prefix")));
        if (uri ? *uri == field.namespaceUri : prefix == field.prefix)
            found.append(candidate);
    }
    return found;
}

QRegularExpressionMatch firstMatch(const Field &field, const QRegularExpression &expression, const QString &text)
{
    const QList<QRegularExpressionMatch> matches = propertyMatches(field, expression, patternsFor(field.name).named, text, 1);
    return matches.isEmpty() ? QRegularExpressionMatch() : matches.first();
}

// The end of the tag that starts at `open` (just after its ">"), skipping ">" inside
// double-quoted attribute values; -1 when the tag never closes.
qsizetype tagEnd(const QString &text, qsizetype open)
{
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('>') && !quoted)
            return i + 1;
    }
    return -1;
}

// Letters, digits and underscores in ASCII: the prefixes new properties have always been
// written under, so that the next edit of a sidecar places its properties as the last did.
bool isWordName(const QString &prefix)
{
    return std::all_of(prefix.cbegin(), prefix.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

bool declaresOnItsTag(const QString &text, const TagRange &tag, const QString &prefix)
{
    return QStringView(text).sliced(tag.begin, tag.length()).contains(QStringLiteral("xmlns:") + prefix + QLatin1Char('='));
}

// XML 1.0 allows no control characters but tab and line breaks, no U+FFFE or U+FFFF and
// no unpaired surrogate. Qt's stream reader lets some through that other readers reject.
bool holdsOnlyXmlCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

const QString &emptyPacket()
{
    static const QString packet = QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Korvelo\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>\n");
    return packet;
}

std::optional<QString> decode(QByteArrayView bytes)
{
    const auto starts = [&](const char *prefix, qsizetype size) { return bytes.startsWith(QByteArrayView(prefix, size)); };
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype unit = 1;
    if (starts("\x00\x00\xFE\xFF", 4) || starts("\x00\x00\x00<", 4))
        encoding = QStringConverter::Utf32BE, unit = 4;
    else if (starts("\xFF\xFE\x00\x00", 4) || starts("<\x00\x00\x00", 4))
        encoding = QStringConverter::Utf32LE, unit = 4;
    else if (starts("\xFE\xFF", 2) || starts("\x00<", 2))
        encoding = QStringConverter::Utf16BE, unit = 2;
    else if (starts("\xFF\xFE", 2) || starts("<\x00", 2))
        encoding = QStringConverter::Utf16LE, unit = 2;
    while (bytes.size() % unit && bytes.endsWith('\0'))
        bytes.chop(1);
    if (bytes.size() % unit)
        return std::nullopt;
    // A UTF-8 packet keeps a leading byte-order mark as a character, so it is written back
    // as it was; the packets of other encodings are written as UTF-8, without one.
    const auto flags = encoding == QStringConverter::Utf8 ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                          : QStringDecoder::Flag::Stateless;
    QStringDecoder decoder(encoding, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    // The text is stored as UTF-8 from now on; an XML declaration naming the old encoding
    // would make every reader decode those bytes wrongly.
    if (encoding != QStringConverter::Utf8)
        text.replace(regex(QStringLiteral("\\A(\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*)([\"'])[^\"']*\\2")), QStringLiteral("\\1\\2UTF-8\\2"));
    return text;
}

QString withCleanWrapper(const QString &text)
{
    const QRegularExpressionMatch wrapper =
        regex(QStringLiteral("\\A[^<]{0,8}<\\?xpacket\\s+begin\\s*=\\s*([\"'])([^\"']*)\\1")).match(text);
    if (!wrapper.hasMatch())
        return text;
    QString begin = wrapper.captured(2);
    begin.removeIf([](QChar c) { return c.unicode() < 0x20; });
    if (begin.size() == wrapper.capturedLength(2))
        return text;
    return QString(text).replace(wrapper.capturedStart(2), wrapper.capturedLength(2), begin);
}

std::optional<QString> withDescription(const QString &text)
{
    if (!openingTags(QStringLiteral("rdf:Description"), text).isEmpty())
        return text;
    const QList<TagRange> lists = openingTags(QStringLiteral("rdf:RDF"), text);
    if (lists.isEmpty())
        return std::nullopt;
    const TagRange list = lists.first();
    const QString description = QStringLiteral("\n  <rdf:Description rdf:about=\"\"/>");
    QString result = text;
    if (QStringView(text).sliced(list.begin, list.length()).endsWith(QLatin1String("/>")))
        result.replace(list.end - 2, 2, QLatin1Char('>') + description + QStringLiteral("\n </rdf:RDF>"));
    else
        result.insert(list.end, description);
    return result;
}

std::recursive_mutex &fileLock()
{
    static std::recursive_mutex lock;
    return lock;
}

QRegularExpression regex(const QString &pattern)
{
    static std::mutex cacheLock;
    static QHash<QString, QRegularExpression> cache;

    std::scoped_lock lock(cacheLock);
    auto found = cache.constFind(pattern);
    if (found != cache.constEnd())
        return *found;
    QRegularExpression compiled(pattern);
    // Compiles now, under the lock, so copies handed to other threads only ever match.
    compiled.optimize();
    Q_ASSERT_X(compiled.isValid(), "XMP::regex", qPrintable(compiled.errorString()));
    cache.insert(pattern, compiled);
    return compiled;
}

QString escape(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return escaped;
}

QStringList prefixesBoundTo(const QString &namespaceUri, const QString &text)
{
    QStringList bound;
    const std::shared_ptr<const XmpMarkup> scan = markupOf(text);
    for (const XmpMarkup::Element &element : scan->elements()) {
        for (const auto &[prefix, uri] : element.declared) {
            if (uri == namespaceUri && isWordName(prefix) && !bound.contains(prefix))
                bound.append(prefix);
        }
    }
    return bound;
}

QList<QRegularExpressionMatch> matchesIn(const Field &field, const QString &pattern, const QString &text)
{
    return propertyMatches(field, regex(pattern), patternsFor(field.name).named, text, std::numeric_limits<qsizetype>::max());
}

QRegularExpressionMatch attributeMatch(const Field &field, const QString &text)
{
    return firstMatch(field, patternsFor(field.name).attribute, text);
}

QRegularExpressionMatch elementMatch(const Field &field, const QString &text)
{
    return firstMatch(field, patternsFor(field.name).element, text);
}

bool holds(const Field &field, const QString &text)
{
    return firstMatch(field, patternsFor(field.name).anyForm, text).hasMatch();
}

std::optional<QString> value(const Field &field, const QString &text)
{
    QRegularExpressionMatch match = attributeMatch(field, text);
    if (!match.hasMatch())
        match = elementMatch(field, text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(QStringLiteral("value"));
}

std::optional<Placement> placement(const Field &field, const QString &text)
{
    const QList<TagRange> descriptions = openingTags(QStringLiteral("rdf:Description"), text);
    if (descriptions.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const XmpMarkup> scan = markupOf(text);
    const XmpMarkup &markup = *scan;
    // Some readers (ExifTool) keep an inner element's binding of a prefix after that
    // element ends: a prefix bound anew inside a description is not written there.
    const auto standsFor = [&](const QString &prefix, const TagRange &tag) {
        return markup.uri(prefix, tag.begin) == field.namespaceUri && !markup.isRedeclaredWithin(prefix, tag.begin);
    };
    QStringList prefixes = prefixesBoundTo(field.namespaceUri, text);
    prefixes.removeAll(field.prefix);
    prefixes.prepend(field.prefix);
    // Writers gather a schema's properties in a description that declares it.
    for (const QString &prefix : std::as_const(prefixes)) {
        for (const TagRange &tag : descriptions) {
            if (declaresOnItsTag(text, tag, prefix) && standsFor(prefix, tag))
                return Placement{tag, prefix, true};
        }
    }
    const TagRange first = descriptions.first();
    for (const QString &prefix : std::as_const(prefixes)) {
        if (standsFor(prefix, first))
            return Placement{first, prefix, true};
    }
    // A prefix bound to another namespace there can't be declared again: its properties
    // would change namespace. A numbered one is free.
    QString prefix = field.prefix;
    for (int number = 2; markup.uri(prefix, first.begin) || markup.isRedeclaredWithin(prefix, first.begin); ++number)
        prefix = field.prefix + QString::number(number);
    return Placement{first, prefix, false};
}

QString set(const Field &field, const std::optional<QString> &newValue, const QString &text)
{
    if (const QRegularExpressionMatch attribute = attributeMatch(field, text); attribute.hasMatch()) {
        if (!newValue)
            return removeAttribute(field, text);
        return replaced(text, attribute.capturedStart(), attribute.capturedLength(),
                        qualified(attribute.captured(QStringLiteral("prefix")), field) + QStringLiteral("=\"") + escape(*newValue) + QLatin1Char('"'));
    }
    if (const QRegularExpressionMatch element = elementMatch(field, text); element.hasMatch()) {
        const QString name = qualified(element.captured(QStringLiteral("prefix")), field);
        if (newValue) {
            return replaced(text, element.capturedStart(), element.capturedLength(),
                            QLatin1Char('<') + name + QLatin1Char('>') + escape(*newValue) + QStringLiteral("</") + name + QLatin1Char('>'));
        }
        const qsizetype begin = startOfRun(text, element.capturedStart(), isLineWhitespace);
        qsizetype end = element.capturedEnd();
        if (end < text.size() && text.at(end) == QLatin1Char('\n'))
            ++end;
        return replaced(text, begin, end - begin, QString());
    }
    return newValue ? insertAttribute(field, *newValue, text) : text;
}

QString removeAttribute(const Field &field, const QString &text)
{
    const QRegularExpressionMatch attribute = attributeMatch(field, text);
    if (!attribute.hasMatch())
        return text;
    const qsizetype begin = startOfRun(text, attribute.capturedStart(), isWhitespace);
    return replaced(text, begin, attribute.capturedEnd() - begin, QString());
}

QString insertAttribute(const Field &field, const QString &newValue, const QString &text)
{
    const std::optional<Placement> place = placement(field, text);
    if (!place)
        return text;
    const QString tagText = text.sliced(place->tag.begin, place->tag.length());
    const QString separator = attributeSeparator(tagText);
    QString insertion;
    if (!place->declared)
        insertion += separator + QStringLiteral("xmlns:") + place->prefix + QStringLiteral("=\"") + field.namespaceUri + QLatin1Char('"');
    insertion += separator + qualified(place->prefix, field) + QStringLiteral("=\"") + escape(newValue) + QLatin1Char('"');

    const bool selfClosing = tagText.endsWith(QLatin1String("/>"));
    return replaced(text, place->tag.end - (selfClosing ? 2 : 1), 0, insertion);
}

QList<TagRange> openingTags(const QString &element, const QString &text)
{
    const QString opening = QLatin1Char('<') + element;
    const QString closing = QStringLiteral("</") + element;
    QList<TagRange> found;
    int depth = 0;
    qsizetype position = text.indexOf(QLatin1Char('<'));
    while (position >= 0) {
        const qsizetype end = tagEnd(text, position);
        if (end < 0)
            break;
        const QStringView tag = QStringView(text).sliced(position, end - position);
        if (tag.startsWith(opening)) {
            if (depth == 0)
                found.append({position, end});
            if (!tag.endsWith(QLatin1String("/>")))
                ++depth;
        } else if (tag.startsWith(closing)) {
            --depth;
        }
        position = text.indexOf(QLatin1Char('<'), end);
    }
    return found;
}

QString attributeSeparator(const QString &tagText)
{
    const QRegularExpressionMatch indented = regex(QStringLiteral("\\n([ \\t]+)[A-Za-z]")).match(tagText);
    return indented.hasMatch() ? QLatin1Char('\n') + indented.captured(1) : QStringLiteral(" ");
}

bool isEditable(const QString &text)
{
    const std::shared_ptr<const XmpMarkup> scan = markupOf(text);
    const XmpMarkup &markup = *scan;
    const QList<XmpMarkup::Element> &elements = markup.elements();
    for (const XmpMarkup::Element &element : elements) {
        const bool list = element.start.name == QLatin1String("rdf:RDF");
        if (!list && element.start.name != QLatin1String("rdf:Description"))
            continue;
        if (markup.namespaceOf(element) != XmpNamespace::rdf)
            return false;
        for (qsizetype outer = list ? element.parent : -1; outer >= 0; outer = elements[outer].parent) {
            const QString local = XmpMarkup::localNameOf(elements[outer].start.name);
            if ((local == QLatin1String("xmpmeta") || local == QLatin1String("xapmeta")) && markup.namespaceOf(elements[outer]) != XmpNamespace::xmpMeta)
                return false;
        }
    }
    return true;
}

std::optional<QByteArray> utf8WithinLimit(const QString &text)
{
    // Every UTF-16 unit takes at least one byte in UTF-8.
    if (text.size() > SidecarFile::largest)
        return std::nullopt;
    QByteArray bytes = text.toUtf8();
    return bytes.size() > SidecarFile::largest ? std::nullopt : std::optional<QByteArray>(std::move(bytes));
}

namespace {

bool parsesAsXmp(const QString &text)
{
    const auto bytes = utf8WithinLimit(text);
    if (!bytes || !holdsOnlyXmlCharacters(text))
        return false;
    QXmlStreamReader reader(*bytes);
    reader.setNamespaceProcessing(true);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !reader.hasError();
}

} // namespace

bool isWellFormed(const QString &text)
{
    // A write checks the sidecar it read and the text it made, and the next write reads
    // that text back: each is parsed once.
    thread_local RecentAnswers<QString, bool, 4> checked;
    return checked.of(text, parsesAsXmp);
}

} // namespace XMP
