// The one place libxml2 is used: reading IPTC values from a packet by local name and
// namespace, whatever prefixes and forms (attributes, elements, lists, language
// alternatives, structures) the writing program chose.
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <mutex>

namespace IPTC {

namespace {

struct Reading
{
    Values texts;
    Items items;
};

struct DocumentFree
{
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// A text libxml2 made, as UTF-8, freed by the library's own free function. That function is
// asked for rather than read from the library's variable: the library is loaded by its
// first call, which a variable's address cannot wait for.
QString takenText(xmlChar *text)
{
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFreeFunc free = nullptr;
    xmlMemGet(&free, nullptr, nullptr, nullptr);
    free(text);
    return result;
}

// No network, no external DTD, no entity substitution: a packet is data and must never
// make the reader fetch or expand anything. Errors stay quiet: bad packets are expected.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

Document parse(const QString &text)
{
    static std::once_flag initialised;
    // libxml2 sets up its global tables here; doing it once up front makes later parses on
    // several threads at a time safe.
    std::call_once(initialised, [] { xmlInitParser(); });
    const auto bytes = XMP::utf8WithinLimit(text);
    if (!bytes || bytes->isEmpty())
        return nullptr;
    Document document(xmlReadMemory(bytes->constData(), int(bytes->size()), nullptr, "UTF-8", parseOptions));
    // XMP forbids DTDs; a packet that carries one is not read at all.
    if (document && (document->intSubset || document->extSubset))
        return nullptr;
    return document;
}

const xmlChar *utf8(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

bool hasName(const xmlNode *node, const QByteArray &localName)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, utf8(localName));
}

bool isElement(const xmlNode *node, const QByteArray &localName, const QByteArray &namespaceUri)
{
    return hasName(node, localName) && node->ns && xmlStrEqual(node->ns->href, utf8(namespaceUri));
}

QString content(const xmlNode *node)
{
    return takenText(xmlNodeGetContent(node));
}

std::optional<QString> attributeOf(const xmlNode *node, const QByteArray &localName, const QByteArray &namespaceUri)
{
    xmlChar *value = xmlGetNsProp(node, utf8(localName), utf8(namespaceUri));
    if (!value)
        return std::nullopt;
    return takenText(value);
}

const xmlNode *firstChild(const xmlNode *node, const QByteArray &localName, const QByteArray &namespaceUri)
{
    for (const xmlNode *child = node->children; child; child = child->next) {
        if (isElement(child, localName, namespaceUri))
            return child;
    }
    return nullptr;
}

// Visits the elements below `node` in document order; `visit` returns false to stop.
bool walk(const xmlNode *node, const std::function<bool(const xmlNode *)> &visit)
{
    for (const xmlNode *child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!visit(child) || !walk(child, visit))
            return false;
    }
    return true;
}

QList<const xmlNode *> descendants(const xmlNode *node, const QByteArray &localName)
{
    QList<const xmlNode *> found;
    walk(node, [&](const xmlNode *element) {
        if (hasName(element, localName))
            found.append(element);
        return true;
    });
    return found;
}

const xmlNode *firstDescendant(const xmlNode *node, const QByteArray &localName)
{
    const xmlNode *found = nullptr;
    walk(node, [&](const xmlNode *element) {
        if (hasName(element, localName))
            found = element;
        return !found;
    });
    return found;
}

class XmlPacket
{
public:
    explicit XmlPacket(const xmlDoc *document)
    {
        const QByteArray description("Description");
        const QByteArray rdf = QByteArray(XmpNamespace::rdf.data(), XmpNamespace::rdf.size());
        const xmlNode *root = xmlDocGetRootElement(document);
        if (!root)
            return;
        const auto collect = [&](const xmlNode *element) {
            if (isElement(element, description, rdf))
                m_descriptions.append(element);
            return true;
        };
        collect(root);
        walk(root, collect);
    }

    std::optional<QString> attribute(const Field &field) const
    {
        for (const xmlNode *description : m_descriptions) {
            if (auto value = attributeOf(description, field.name.toUtf8(), field.namespaceUri.toUtf8()))
                return value;
        }
        return std::nullopt;
    }

    const xmlNode *element(const Field &field) const
    {
        for (const xmlNode *description : m_descriptions) {
            if (const xmlNode *found = firstChild(description, field.name.toUtf8(), field.namespaceUri.toUtf8()))
                return found;
        }
        return nullptr;
    }

private:
    QList<const xmlNode *> m_descriptions;
};

QStringList listItems(const xmlNode *element)
{
    QStringList items;
    for (const xmlNode *item : descendants(element, "li")) {
        const QString text = content(item).trimmed();
        if (!text.isEmpty())
            items.append(text);
    }
    return items;
}

// Some writers store a list as plain text in the element, without rdf:Bag or rdf:Seq:
// its items are then split as typed ones are.
QStringList plainListItems(const xmlNode *element)
{
    QStringList items;
    for (const QString &piece : split(content(element))) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString languageAlternative(const Field &field, const xmlNode *element, const QStringList &items)
{
    if (field.id == QLatin1String("Description/Caption")) {
        if (const xmlNode *first = firstDescendant(element, "li"))
            return tidy(content(first), field.id);
    }
    return items.isEmpty() ? content(element) : items.first();
}

void readContact(const Field &field, const XmlPacket &packet, Reading &reading)
{
    const xmlNode *element = packet.element(field);
    if (!element)
        return;
    const QByteArray namespaceUri = field.namespaceUri.toUtf8();
    for (const ContactPart &part : contactParts()) {
        const QByteArray name = part.name.toUtf8();
        QString value;
        if (const xmlNode *child = firstChild(element, name, namespaceUri))
            value = content(child);
        else if (auto fromAttribute = attributeOf(element, name, namespaceUri))
            value = *fromAttribute;
        else if (const xmlNode *nested = firstDescendant(element, name))
            value = content(nested);
        reading.texts.insert(part.id, value);
    }
}

void readField(const Field &field, const XmlPacket &packet, Reading &reading)
{
    if (field.kind == Kind::Contact)
        return readContact(field, packet, reading);
    if (auto value = packet.attribute(field)) {
        reading.texts.insert(field.id, *value);
        if (field.isList() && !value->isEmpty())
            reading.items.insert(field.id, {*value});
        return;
    }
    const xmlNode *element = packet.element(field);
    if (!element)
        return;
    if (field.kind == Kind::Text) {
        reading.texts.insert(field.id, tidy(content(element), field.id));
        return;
    }
    const QStringList items = field.isList() && !firstDescendant(element, "li") ? plainListItems(element) : listItems(element);
    if (field.isList()) {
        reading.texts.insert(field.id, items.join(QStringLiteral(", ")));
        reading.items.insert(field.id, items);
    } else {
        reading.texts.insert(field.id, languageAlternative(field, element, items));
    }
}

Reading readAll(const QString &xmp)
{
    Reading reading;
    const Document document = parse(XMP::plainForm(xmp).value_or(xmp));
    if (!document)
        return reading;
    const XmlPacket packet(document.get());
    for (const Field &field : fields())
        readField(field, packet, reading);
    reading.texts.removeIf([](Values::iterator entry) { return entry.value().isEmpty(); });
    reading.items.removeIf([](Items::iterator entry) { return entry.value().isEmpty(); });
    return reading;
}

} // namespace

Values read(const QString &xmp)
{
    return readAll(xmp).texts;
}

Items readItems(const QString &xmp)
{
    return readAll(xmp).items;
}

} // namespace IPTC
