#include "KorveloCore/Metadata/XmpMarkup.h"

#include <QStringMatcher>

#include <algorithm>

namespace {

const QString xmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

} // namespace

std::optional<XmpMarkup::Tag> XmpMarkup::nextTag(QStringView text, qsizetype from)
{
    qsizetype at = text.indexOf(QLatin1Char('<'), from);
    while (at >= 0) {
        const auto skipTo = [&](QLatin1String terminator) {
            const qsizetype end = text.indexOf(terminator, at);
            return end < 0 ? -1 : text.indexOf(QLatin1Char('<'), end + terminator.size());
        };
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(QLatin1String("<!--")))
            at = skipTo(QLatin1String("-->"));
        else if (rest.startsWith(QLatin1String("<![CDATA[")))
            at = skipTo(QLatin1String("]]>"));
        else if (rest.startsWith(QLatin1String("<?")))
            at = skipTo(QLatin1String("?>"));
        else if (rest.startsWith(QLatin1String("<!")))
            at = skipTo(QLatin1String(">"));
        else
            break;
    }
    if (at < 0)
        return std::nullopt;
    QChar quote;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            Tag tag;
            tag.begin = at;
            tag.end = i + 1;
            tag.closing = text[at + 1] == QLatin1Char('/');
            tag.empty = text[i - 1] == QLatin1Char('/');
            const qsizetype nameStart = at + (tag.closing ? 2 : 1);
            qsizetype nameEnd = nameStart;
            while (nameEnd < i && !text[nameEnd].isSpace() && text[nameEnd] != QLatin1Char('/') && text[nameEnd] != QLatin1Char('>'))
                ++nameEnd;
            tag.name = text.sliced(nameStart, nameEnd - nameStart).toString();
            return tag;
        }
    }
    return std::nullopt;
}

namespace {

bool isPrefixStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isPrefixCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

qsizetype skipSpaces(QStringView tag, qsizetype at)
{
    while (at < tag.size() && tag[at].isSpace())
        ++at;
    return at;
}

// The declaration whose "xmlns:" starts at `at` (after a space), and where it ends; none
// when what follows is not `prefix = "uri"` (either quote).
std::optional<std::pair<XmpMarkup::Declarations::value_type, qsizetype>> declarationAt(QStringView tag, qsizetype at)
{
    const qsizetype prefixStart = at + 6;
    if (prefixStart >= tag.size() || !isPrefixStart(tag[prefixStart]))
        return std::nullopt;
    qsizetype prefixEnd = prefixStart + 1;
    while (prefixEnd < tag.size() && isPrefixCharacter(tag[prefixEnd]))
        ++prefixEnd;
    qsizetype equals = skipSpaces(tag, prefixEnd);
    if (equals >= tag.size() || tag[equals] != QLatin1Char('='))
        return std::nullopt;
    const qsizetype quoteAt = skipSpaces(tag, equals + 1);
    if (quoteAt >= tag.size() || (tag[quoteAt] != QLatin1Char('"') && tag[quoteAt] != QLatin1Char('\'')))
        return std::nullopt;
    // A value runs to its closing quote within its line, as the declarations were always
    // read.
    const qsizetype closing = tag.indexOf(tag[quoteAt], quoteAt + 1);
    if (closing < 0 || tag.sliced(quoteAt, closing - quoteAt).contains(QLatin1Char('\n')))
        return std::nullopt;
    return std::make_pair(std::make_pair(tag.sliced(prefixStart, prefixEnd - prefixStart).toString(),
                                         tag.sliced(quoteAt + 1, closing - quoteAt - 1).toString()),
                          closing + 1);
}

} // namespace

// Scanned by hand: a start tag is scanned for every element of every packet read or
// patched, and most tags declare nothing.
XmpMarkup::Declarations XmpMarkup::declarationsOf(QStringView tag)
{
    // Searched by its skip table, as a needle of Latin-1 would be widened for every search.
    static const QStringMatcher keyword(u"xmlns:");
    Declarations found;
    qsizetype from = 1;
    for (qsizetype at = keyword.indexIn(tag, from); at >= 0; at = keyword.indexIn(tag, from)) {
        const auto declaration = tag[at - 1].isSpace() ? declarationAt(tag, at) : std::nullopt;
        if (declaration) {
            found.append(declaration->first);
            from = declaration->second;
        } else {
            from = at + 1;
        }
    }
    return found;
}

QString XmpMarkup::prefixOf(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qualifiedName.first(colon).toString();
}

QString XmpMarkup::localNameOf(QStringView qualifiedName)
{
    return qualifiedName.sliced(qualifiedName.indexOf(QLatin1Char(':')) + 1).toString();
}

XmpMarkup::XmpMarkup(QStringView text)
{
    QList<qsizetype> open;
    qsizetype at = 0;
    while (const auto tag = nextTag(text, at)) {
        at = tag->end;
        if (tag->closing) {
            // Closes the innermost open element of its name and whatever was left open in
            // it; an end tag that closes nothing is passed over.
            const auto match = std::find_if(open.crbegin(), open.crend(), [&](qsizetype e) { return m_elements[e].start.name == tag->name; });
            if (match == open.crend())
                continue;
            while (open.last() != *match)
                m_elements[open.takeLast()].end = tag->begin;
            m_elements[open.takeLast()].end = tag->end;
            continue;
        }
        m_elements.append({*tag, tag->end, open.isEmpty() ? -1 : open.last(), declarationsOf(text.sliced(tag->begin, tag->end - tag->begin))});
        if (!tag->empty)
            open.append(m_elements.size() - 1);
    }
    for (const qsizetype element : std::as_const(open))
        m_elements[element].end = text.size();
}

XmpMarkup XmpMarkup::edited(QStringView editedText, qsizetype at, qsizetype removed, qsizetype inserted) const
{
    const qsizetype holder = innermostAt(at);
    if (holder < 0)
        return XmpMarkup(editedText);
    const Tag &before = m_elements[holder].start;
    const qsizetype shift = inserted - removed;
    // The text before the tag is the same, so the scan reaches the tag as it did; the text
    // after it is the same, so when the tag still ends where it did (moved) the scan goes
    // on from there as it did.
    const auto after = before.begin < at && at + removed < before.end ? nextTag(editedText, before.begin) : std::nullopt;
    if (!after || after->begin != before.begin || after->end != before.end + shift || after->name != before.name
        || after->closing != before.closing || after->empty != before.empty)
        return XmpMarkup(editedText);
    XmpMarkup moved(*this);
    const auto move = [&](qsizetype &position) {
        if (position >= at + removed)
            position += shift;
    };
    for (Element &element : moved.m_elements) {
        move(element.start.begin);
        move(element.start.end);
        move(element.end);
    }
    moved.m_elements[holder].declared = declarationsOf(editedText.sliced(after->begin, after->end - after->begin));
    return moved;
}

qsizetype XmpMarkup::innermostAt(qsizetype position) const
{
    // Elements nest, so of those that begin by `position` the last one or one of its
    // ancestors is the innermost that still holds it.
    const auto after = std::upper_bound(m_elements.cbegin(), m_elements.cend(), position,
                                        [](qsizetype at, const Element &element) { return at < element.start.begin; });
    qsizetype element = (after - m_elements.cbegin()) - 1;
    while (element >= 0 && position >= m_elements[element].end)
        element = m_elements[element].parent;
    return element;
}

std::optional<QString> XmpMarkup::uri(const QString &prefix, qsizetype position) const
{
    if (prefix == QLatin1String("xml"))
        return xmlNamespace;
    for (qsizetype element = innermostAt(position); element >= 0; element = m_elements[element].parent) {
        const Declarations &declared = m_elements[element].declared;
        const auto found = std::find_if(declared.crbegin(), declared.crend(), [&](const auto &d) { return d.first == prefix; });
        if (found != declared.crend())
            return found->second;
    }
    return std::nullopt;
}

bool XmpMarkup::isRedeclaredWithin(const QString &prefix, qsizetype position) const
{
    const qsizetype outer = innermostAt(position);
    if (outer < 0)
        return false;
    for (qsizetype inner = outer + 1; inner < m_elements.size() && m_elements[inner].start.begin < m_elements[outer].end; ++inner) {
        const Declarations &declared = m_elements[inner].declared;
        if (std::any_of(declared.cbegin(), declared.cend(), [&](const auto &d) { return d.first == prefix; }))
            return true;
    }
    return false;
}

std::optional<QString> XmpMarkup::namespaceOf(const Element &element) const
{
    return uri(prefixOf(element.start.name), element.start.begin);
}

bool XmpMarkup::is(const Element &element, QStringView localName, const QString &namespaceUri) const
{
    return localNameOf(element.start.name) == localName && namespaceOf(element) == namespaceUri;
}
