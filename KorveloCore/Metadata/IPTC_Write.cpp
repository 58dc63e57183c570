#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"


#include <algorithm>

namespace IPTC {

namespace {

// Elements start on a line of their own indented by 3 blanks inside the description; their
// inner lines follow with 4 and 5.
const QString elementIndent = QStringLiteral("   ");
const QString closingIndent = QStringLiteral("  ");
const QString descriptionClose = QStringLiteral("</rdf:Description>");

QString textElement(const QString &qname, const QString &value)
{
    return QLatin1Char('<') + qname + QLatin1Char('>') + XMP::escape(value) + QStringLiteral("</") + qname + QLatin1Char('>');
}

QString alternativeElement(const QString &qname, const QString &value)
{
    return QLatin1Char('<') + qname + QStringLiteral(">\n    <rdf:Alt>\n     <rdf:li xml:lang=\"x-default\">")
        + XMP::escape(value) + QStringLiteral("</rdf:li>\n    </rdf:Alt>\n   </") + qname + QLatin1Char('>');
}

QString listElement(const Field &field, const QStringList &items)
{
    const QString container = field.kind == Kind::Seq ? QStringLiteral("rdf:Seq") : QStringLiteral("rdf:Bag");
    QString element = QLatin1Char('<') + field.qname() + QStringLiteral(">\n    <") + container + QLatin1Char('>');
    for (const QString &item : items)
        element += QStringLiteral("\n     <rdf:li>") + XMP::escape(item) + QStringLiteral("</rdf:li>");
    return element + QStringLiteral("\n    </") + container + QStringLiteral(">\n   </") + field.qname() + QLatin1Char('>');
}

std::optional<QString> elementOf(const Field &field, const QString &text, const QStringList &items)
{
    switch (field.kind) {
    case Kind::Text:
        return textElement(field.qname(), text);
    case Kind::LangAlt:
        return alternativeElement(field.qname(), text);
    case Kind::Bag:
    case Kind::Seq:
        return listElement(field, items);
    case Kind::Contact:
        break;
    }
    return std::nullopt;
}

bool onlyBlanks(const QString &value)
{
    for (const QChar c : value) {
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

// Deletes [begin, end) together with the blanks and tabs before it and one line feed after.
void removeLine(QString &text, qsizetype begin, qsizetype end)
{
    while (begin > 0 && (text.at(begin - 1) == QLatin1Char(' ') || text.at(begin - 1) == QLatin1Char('\t')))
        --begin;
    if (end < text.size() && text.at(end) == QLatin1Char('\n'))
        ++end;
    text.remove(begin, end - begin);
}

// Every attribute form of the property, each with the whitespace before it.
QString removeAttributes(const Field &field, const QString &text)
{
    QString result = text;
    for (QString removed = XMP::removeAttribute(field.property(), result); removed != result; removed = XMP::removeAttribute(field.property(), result))
        result = removed;
    return result;
}

// The position of the "</rdf:Description>" that closes the description opened before
// `from`, counting nested descriptions; -1 when it is never closed.
qsizetype closingTag(const QString &text, qsizetype from)
{
    int level = 0;
    qsizetype position = from;
    for (;;) {
        const qsizetype close = text.indexOf(descriptionClose, position);
        if (close < 0)
            return -1;
        const qsizetype open = text.indexOf(QLatin1String("<rdf:Description"), position);
        if (open >= 0 && open < close) {
            const qsizetype tagClose = text.indexOf(QLatin1Char('>'), open);
            if (tagClose > 0 && text.at(tagClose - 1) != QLatin1Char('/'))
                ++level;
            position = open + 1;
            continue;
        }
        if (level == 0)
            return close;
        --level;
        position = close + 1;
    }
}

QString emptyElement(const QString &qname)
{
    return QLatin1Char('<') + qname + QStringLiteral("></") + qname + QLatin1Char('>');
}

// The element forms of the property, empty or not, under any prefix that stands for its
// namespace where it is written.
QList<QRegularExpressionMatch> elementForms(const Field &field, const QString &text)
{
    const QString name = QStringLiteral("(?<prefix>[A-Za-z_][\\w.-]*):") + QRegularExpression::escape(field.name);
    return XMP::matchesIn(field.property(), QLatin1Char('<') + name + QStringLiteral("(?:\\s[^>]*)?(?:/>|>[\\s\\S]*?</\\k<prefix>:")
                              + QRegularExpression::escape(field.name) + QStringLiteral(">)"),
                          text);
}

// In a photo file's packet a cleared field stays as an empty element, so that readers
// which keep the legacy IIM block in step see it cleared: each element form is emptied
// where it stands, under its own prefix; a field held only as an attribute gets one.
QString emptied(const Field &field, const QString &text)
{
    QString result = text;
    const QList<QRegularExpressionMatch> forms = elementForms(field, text);
    for (auto form = forms.crbegin(); form != forms.crend(); ++form)
        result.replace(form->capturedStart(), form->capturedLength(), emptyElement(form->captured(QStringLiteral("prefix")) + QLatin1Char(':') + field.name));
    if (!forms.isEmpty())
        return removeAttributes(field, result);
    return replaceProperty(field, emptyElement(field.qname()), result);
}

// The row under the prefix its new property gets in the packet (the one a description
// declares for its namespace, "xap" for "xmp" in old files), so that it joins the
// properties of its schema.
Field inPacket(const Field &row, const QString &text)
{
    Field field = row;
    if (const auto place = XMP::placement(row.property(), text))
        field.prefix = place->prefix;
    return field;
}

// Changes only the contact parts asked for; the others keep the values the packet holds.
QString patchContact(const Field &row, const Changes &set, const QString &text)
{
    const auto asked = [&set](const ContactPart &part) { return set.contains(part.id); };
    if (std::none_of(contactParts().cbegin(), contactParts().cend(), asked))
        return text;
    const Field field = inPacket(row, text);
    const Values current = read(text);
    Values contact;
    for (const ContactPart &part : contactParts()) {
        if (!asked(part))
            contact.insert(part.id, current.value(part.id));
        else if (const std::optional<Value> &change = set.value(part.id))
            contact.insert(part.id, change->text());
    }
    return replaceProperty(field, contactXML(field, contact), text);
}

QString patchField(const Field &field, const std::optional<Value> &change, bool emptyRemovals, const QString &text)
{
    QString tidied;
    QStringList items;
    if (change) {
        tidied = tidy(change->text(), field.id);
        items = change->isTyped() ? split(tidied) : change->items();
    }
    const bool cleared = field.isList() ? items.isEmpty() : tidied.isEmpty();
    if (!cleared)
        return replaceProperty(field, elementOf(field, tidied, items), text);
    if (emptyRemovals && XMP::holds(field.property(), text))
        return emptied(field, text);
    return replaceProperty(field, std::nullopt, text);
}

} // namespace

std::optional<QString> xml(const Field &field, const Value &value)
{
    return elementOf(field, value.text(), value.items());
}

std::optional<QString> contactXML(const Field &field, const Values &contact)
{
    QString parts;
    for (const ContactPart &part : contactParts()) {
        const QString value = contact.value(part.id);
        if (onlyBlanks(value))
            continue;
        const QString qname = field.prefix + QLatin1Char(':') + part.name;
        parts += QStringLiteral("\n    ") + textElement(qname, value);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QLatin1Char('<') + field.qname() + QStringLiteral(" rdf:parseType=\"Resource\">") + parts
        + QStringLiteral("\n   </") + field.qname() + QLatin1Char('>');
}

QString replaceProperty(const Field &field, const std::optional<QString> &element, const QString &text)
{
    QString result = removeAttributes(field, text);
    const QList<QRegularExpressionMatch> forms = elementForms(field, result);
    for (auto form = forms.crbegin(); form != forms.crend(); ++form)
        removeLine(result, form->capturedStart(), form->capturedEnd());
    return element ? insertElement(field, *element, result) : result;
}

QString insertElement(const Field &field, const QString &element, const QString &text)
{
    const auto place = XMP::placement(field.property(), text);
    if (!place)
        return text;
    const XMP::TagRange tag = place->tag;
    QString tagText = text.sliced(tag.begin, tag.length());
    const bool selfClosing = tagText.endsWith(QLatin1String("/>"));
    const QString closing = selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
    if (!place->declared) {
        tagText = tagText.chopped(closing.size()) + XMP::attributeSeparator(tagText) + QStringLiteral("xmlns:") + place->prefix
            + QStringLiteral("=\"") + field.namespaceUri + QLatin1Char('"') + closing;
    }

    QString result = text;
    if (selfClosing) {
        QString opened = tagText.chopped(2);
        while (!opened.isEmpty() && (opened.back() == QLatin1Char('\t') || opened.back().category() == QChar::Separator_Space))
            opened.chop(1);
        result.replace(tag.begin, tag.length(), opened + QStringLiteral(">\n") + elementIndent + element + QLatin1Char('\n') + closingIndent + descriptionClose);
        return result;
    }
    result.replace(tag.begin, tag.length(), tagText);
    const qsizetype close = closingTag(result, tag.begin + tagText.size());
    if (close < 0)
        return result;
    qsizetype lineStart = close;
    while (lineStart > 0 && (result.at(lineStart - 1) == QLatin1Char(' ') || result.at(lineStart - 1) == QLatin1Char('\t')))
        --lineStart;
    if (lineStart > 0 && result.at(lineStart - 1) == QLatin1Char('\n'))
        result.insert(lineStart, elementIndent + element + QLatin1Char('\n'));
    else
        result.insert(close, QLatin1Char('\n') + elementIndent + element + QLatin1Char('\n') + closingIndent);
    return result;
}

QString patch(const QString &text, const Changes &set, bool emptyRemovals)
{
    QString result = text;
    for (const Field &row : fields()) {
        if (row.kind == Kind::Contact) {
            result = patchContact(row, set, result);
            continue;
        }
        const auto change = set.constFind(row.id);
        if (change != set.constEnd())
            result = patchField(inPacket(row, result), *change, emptyRemovals, result);
    }
    return result;
}

} // namespace IPTC
