#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpMarkup.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <map>

namespace XMP {

namespace {

using Element = XmpMarkup::Element;

// An attribute of a start tag: its extent with the whitespace before it, and its value.
struct Attribute
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString value;
};

// Blank nodes given at the top of rdf:RDF and the property elements that name them, put
// back together in the form XMP readers take.
class BlankNodes
{
public:
    explicit BlankNodes(const QString &text) : m_text(text), m_markup(text) {}

    // The text with each named node in place of the property that names it; none when the
    // names don't pair up one to one or a node has no plain form.
    std::optional<QString> plain()
    {
        if (!collect())
            return std::nullopt;
        QString result;
        qsizetype at = 0;
        for (qsizetype e = 0; e < elements().size(); ++e) {
            if (elements()[e].parent >= 0)
                continue;
            const auto rendered = render(e);
            if (!rendered)
                return std::nullopt;
            result += QStringView(m_text).sliced(at, elements()[e].start.begin - at).toString() + *rendered;
            at = elements()[e].end;
        }
        return result + QStringView(m_text).sliced(at).toString();
    }

private:
    const QList<Element> &elements() const { return m_markup.elements(); }

    QStringView startTag(const Element &element) const
    {
        return QStringView(m_text).sliced(element.start.begin, element.start.end - element.start.begin);
    }

    // The attribute `localName` in RDF's namespace on the element's start tag.
    std::optional<Attribute> rdfAttribute(const Element &element, const QString &localName) const
    {
        const QRegularExpression pattern = regex(QStringLiteral("\\s+(?<prefix>[A-Za-z_][\\w.-]*):") + localName
                                                 + QStringLiteral("\\s*=\\s*([\"'])(?<value>.*?)\\2"));
        auto matches = pattern.globalMatch(startTag(element).toString());
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (m_markup.uri(match.captured(QStringLiteral("prefix")), element.start.begin) == XmpNamespace::rdf)
                return Attribute{element.start.begin + match.capturedStart(), element.start.begin + match.capturedEnd(),
                                 match.captured(QStringLiteral("value"))};
        }
        return std::nullopt;
    }

    bool isRdf(qsizetype element, QStringView localName) const
    {
        return element >= 0 && m_markup.is(elements()[element], localName, XmpNamespace::rdf);
    }

    // The nodes (children of rdf:RDF) and the references (any other element) by their
    // nodeID. False when an ID names two nodes, a node is named twice, a reference holds a
    // value of its own or names no node.
    bool collect()
    {
        QHash<QString, qsizetype> references;
        for (qsizetype e = 0; e < elements().size(); ++e) {
            const auto id = rdfAttribute(elements()[e], QStringLiteral("nodeID"));
            if (!id)
                continue;
            QHash<QString, qsizetype> &into = isRdf(elements()[e].parent, u"RDF") ? m_nodes : references;
            if (into.contains(id->value))
                return false;
            into.insert(id->value, e);
            if (&into == &references && !isEmpty(elements()[e]))
                return false;
        }
        for (auto reference = references.cbegin(); reference != references.cend(); ++reference) {
            if (!m_nodes.contains(reference.key()))
                return false;
            m_referenced.insert(m_nodes.value(reference.key()));
            m_nodeOf.insert(reference.value(), m_nodes.value(reference.key()));
        }
        return true;
    }

    bool isEmpty(const Element &element) const
    {
        if (element.start.empty)
            return true;
        const qsizetype close = m_text.lastIndexOf(QStringLiteral("</"), element.end - 1);
        return close >= element.start.end && QStringView(m_text).sliced(element.start.end, close - element.start.end).trimmed().isEmpty();
    }

    // The element's text as it is to be written: a node given at the top that a property
    // names goes (its text goes where it is named, so the copy goes with the whitespace
    // before it); a property that names one gets it in place; any other element keeps its
    // text with its children so written. Under `newName` when one is given.
    std::optional<QString> render(qsizetype e, const QString &newName = {})
    {
        if (m_referenced.contains(e))
            return QString();
        if (m_nodeOf.contains(e))
            return inPlace(e, newName);
        const auto content = renderContent(e);
        return !content || newName.isEmpty() ? content : std::optional<QString>(renamed(elements()[e], *content, newName));
    }

    std::optional<QString> renderContent(qsizetype e)
    {
        const Element &element = elements()[e];
        QString result;
        qsizetype at = element.start.begin;
        for (qsizetype child = e + 1; child < elements().size() && elements()[child].start.begin < element.end; ++child) {
            if (elements()[child].parent != e)
                continue;
            const auto rendered = render(child);
            if (!rendered)
                return std::nullopt;
            qsizetype kept = elements()[child].start.begin;
            while (rendered->isEmpty() && kept > at && m_text[kept - 1].isSpace())
                --kept;
            result += QStringView(m_text).sliced(at, kept - at).toString() + *rendered;
            at = elements()[child].end;
        }
        return result + QStringView(m_text).sliced(at, element.end - at).toString();
    }

    // An element's text under another name.
    QString renamed(const Element &element, const QString &text, const QString &name) const
    {
        QString result = text;
        if (!element.start.empty)
            result.replace(result.lastIndexOf(QStringLiteral("</")) + 2, element.start.name.size(), name);
        return result.replace(1, element.start.name.size(), name);
    }

    // A reference with its node in place: the property element, without the nodeID, holding
    // the node's plain form.
    std::optional<QString> inPlace(qsizetype reference, const QString &newName)
    {
        const qsizetype node = m_nodeOf.value(reference);
        if (m_visiting.contains(node))
            return std::nullopt; // a node that holds itself has no plain form
        m_visiting.insert(node);
        const auto value = plainNode(node, elements()[reference].start.begin);
        m_visiting.remove(node);
        if (!value)
            return std::nullopt;
        const Element &element = elements()[reference];
        const QString name = newName.isEmpty() ? element.start.name : newName;
        QString open = withoutNodeId(element);
        open.replace(1, element.start.name.size(), name);
        if (element.start.empty)
            open.replace(open.size() - 2, 2, QStringLiteral(">"));
        return open + *value + QStringLiteral("</") + name + QLatin1Char('>');
    }

    QString withoutNodeId(const Element &element) const
    {
        const Attribute id = *rdfAttribute(element, QStringLiteral("nodeID"));
        QString tag = startTag(element).toString();
        return tag.remove(id.begin - element.start.begin, id.end - id.begin);
    }

    // A node as a property's value at `place`: a typed node (rdf:Bag, rdf:Alt, ...) as it
    // stands; an rdf:Description typed as a container as that container with its members
    // (rdf:_1, rdf:_2, ...) as items in their order; any other rdf:Description as a
    // structure. Each keeps the namespaces it was given where it stood.
    std::optional<QString> plainNode(qsizetype node, qsizetype place)
    {
        const Element &element = elements()[node];
        const QString inherited = inheritedDeclarations(node, place);
        const auto content = renderContent(node);
        if (!content)
            return std::nullopt;
        const auto container = isRdf(node, u"Description") ? containerOf(node) : std::nullopt;
        if (!container && isRdf(node, u"Description") && holdsRdfFields(node))
            return std::nullopt;
        if (!container) {
            QString open = withoutNodeId(element);
            open.insert(open.size() - (element.start.empty ? 2 : 1), inherited);
            return open + content->sliced(element.start.end - element.start.begin);
        }
        if (container->isEmpty())
            return std::nullopt;
        const QString prefix = XmpMarkup::prefixOf(element.start.name);
        QString items;
        for (const qsizetype member : members(node)) {
            const auto item = member < 0 ? std::nullopt : render(member, prefix + QStringLiteral(":li"));
            if (!item)
                return std::nullopt;
            items += *item;
        }
        QString own;
        for (const auto &[declared, uri] : element.declared)
            own += QStringLiteral(" xmlns:") + declared + QStringLiteral("=\"") + uri + QLatin1Char('"');
        const QString name = prefix + QLatin1Char(':') + *container;
        return QLatin1Char('<') + name + own + inherited + QLatin1Char('>') + items + QStringLiteral("</") + name + QLatin1Char('>');
    }

    // The container an rdf:Description's rdf:type names (Bag, Seq or Alt); empty for a
    // type that is no container; none when it has no type.
    std::optional<QString> containerOf(qsizetype node) const
    {
        std::optional<QString> type;
        if (const auto attribute = rdfAttribute(elements()[node], QStringLiteral("type")))
            type = attribute->value;
        for (qsizetype child = node + 1; child < elements().size() && elements()[child].start.begin < elements()[node].end; ++child) {
            if (elements()[child].parent == node && isRdf(child, u"type"))
                if (const auto resource = rdfAttribute(elements()[child], QStringLiteral("resource")))
                    type = resource->value;
        }
        if (!type)
            return std::nullopt;
        for (const char *container : {"Bag", "Seq", "Alt"})
            if (*type == XmpNamespace::rdf + QLatin1String(container))
                return QString::fromLatin1(container);
        return QString();
    }

    // Whether a structure has fields in RDF's own namespace (rdf:_1 without a container
    // type, for one), which XMP readers refuse; rdf:value holds a qualified value.
    bool holdsRdfFields(qsizetype node) const
    {
        for (qsizetype child = node + 1; child < elements().size() && elements()[child].start.begin < elements()[node].end; ++child) {
            const Element &field = elements()[child];
            if (field.parent == node && m_markup.namespaceOf(field) == XmpNamespace::rdf && XmpMarkup::localNameOf(field.start.name) != QLatin1String("value"))
                return true;
        }
        return false;
    }

    // A container node's members in their order (rdf:li ones numbered in text order, as RDF
    // numbers them); -1 for a child that is no member.
    QList<qsizetype> members(qsizetype node) const
    {
        std::map<int, qsizetype> ordered;
        QList<qsizetype> others;
        int listed = 0;
        for (qsizetype child = node + 1; child < elements().size() && elements()[child].start.begin < elements()[node].end; ++child) {
            if (elements()[child].parent != node || isRdf(child, u"type"))
                continue;
            const QString local = XmpMarkup::localNameOf(elements()[child].start.name);
            bool numbered = local == QLatin1String("li");
            const int number = numbered ? ++listed : local.startsWith(QLatin1Char('_')) ? local.sliced(1).toInt(&numbered) : 0;
            if (!numbered || !isRdf(child, local) || !ordered.emplace(number, child).second)
                others.append(-1);
        }
        QList<qsizetype> result = others;
        for (const auto &[number, child] : ordered)
            result.append(child);
        return result;
    }

    // Declarations for the prefixes that the node's surroundings bound otherwise than
    // the place it moves to; those it declares itself stay as they are.
    QString inheritedDeclarations(qsizetype node, qsizetype place) const
    {
        const Element &element = elements()[node];
        QSet<QString> seen;
        for (const auto &declaration : element.declared)
            seen.insert(declaration.first);
        QString added;
        for (qsizetype outer = element.parent; outer >= 0; outer = elements()[outer].parent) {
            for (const auto &declaration : elements()[outer].declared) {
                const QString &prefix = declaration.first;
                const std::optional<QString> uri = m_markup.uri(prefix, element.start.begin);
                if (seen.contains(prefix) || uri == m_markup.uri(prefix, place))
                    continue;
                seen.insert(prefix);
                added += QStringLiteral(" xmlns:") + prefix + QStringLiteral("=\"") + uri.value_or(declaration.second) + QLatin1Char('"');
            }
        }
        return added;
    }

    const QString &m_text;
    const XmpMarkup m_markup;
    QHash<QString, qsizetype> m_nodes;     // by nodeID
    QHash<qsizetype, qsizetype> m_nodeOf;  // the node each reference names
    QSet<qsizetype> m_referenced;          // the nodes named
    QSet<qsizetype> m_visiting;            // the nodes being put in place
};

} // namespace

std::optional<QString> plainForm(const QString &text)
{
    // Every packet a write reads is asked, and few name a node: searched by its skip table,
    // as a needle of Latin-1 would be widened for every search.
    static const QStringMatcher naming(u"nodeID");
    if (naming.indexIn(text) < 0)
        return text;
    return BlankNodes(text).plain();
}

} // namespace XMP
