#include "KorveloCore/Metadata/XmpMarkup.h"

#include <QRegularExpression>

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

XmpMarkup::Declarations XmpMarkup::declarationsOf(QStringView tag)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(\sxmlns:([A-Za-z_][\w.-]*)\s*=\s*(["'])(.*?)\2)re"));
    Declarations found;
    auto matches = pattern.globalMatch(tag.toString());
    while (matches.hasNext()) {
        const auto match = matches.next();
        found.append(std::make_pair(match.captured(1), match.captured(3)));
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
