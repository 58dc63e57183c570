// Photo Mechanic's customised metadata panels (the layout elements of its .PMX files)
// turned into field layouts.
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>

namespace {

// Matched as a prefix of the identifier, so numbered headings such as "Group Label 2" count too.
const QString groupLabel = QStringLiteral("Group Label");
const QString fieldPrefix = QStringLiteral("Field_");

// Photo Mechanic's attributes of one "Field_<n>" element.
struct PMField
{
    // Decides the order of the fields, in place of their order in the document.
    qint64 number = 0;
    QString identifier;
    QString label;
    // The values stay text until fromPM() interprets them. These defaults stand in for absent
    // attributes: left column, visible, no set height.
    QString column = QStringLiteral("0");
    QString visible = QStringLiteral("true");
    QString rows = QStringLiteral("0");
};

// A whole number as Photo Mechanic writes it (an optional sign, then digits).
std::optional<qint64> wholeNumber(const QString &text)
{
    // Checked before converting because toLongLong() ignores surrounding spaces, which are refused
    // here. "+3" gives 3, while "3.5" and a number too large for 64 bits give none.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Strips colons and spaces from both ends and leaves those inside: " City: " becomes "City". A
// label made of nothing else becomes empty, which fromPM() and titleFor() take as no label.
QString trimmedLabel(const QString &label)
{
    auto isTrimmed = [](QChar c) { return c == QLatin1Char(':') || c == QLatin1Char(' '); };
    qsizetype start = 0;
    qsizetype end = label.size();
    while (start < end && isTrimmed(label.at(start)))
        ++start;
    while (end > start && isTrimmed(label.at(end - 1)))
        --end;
    return label.mid(start, end - start);
}

// The root's "Field_<n>" children in document order; none when the text is not a
// well-formed document. A document type declaration is refused, so an archive can't
// make the parser expand entities.
std::optional<QList<PMField>> readFields(const QString &xml)
{
    QXmlStreamReader reader(xml);
    QList<PMField> fields;
    int depth = 0;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            // Every start element is counted, even one passed over below, because its end element
            // lowers the depth again. The root is at depth 1 and its children at 2, so a "Field_"
            // element nested deeper is ignored.
            ++depth;
            sawRoot = true;
            const QString name = reader.name().toString();
            if (depth != 2 || !name.startsWith(fieldPrefix))
                break;
            const std::optional<qint64> number = wholeNumber(name.mid(fieldPrefix.size()));
            // A suffix that isn't a whole number, as in "Field_x", drops this element only; the
            // break leaves the switch and reading goes on.
            if (!number)
                break;
            const QXmlStreamAttributes attributes = reader.attributes();
            PMField field;
            field.number = *number;
            // Writes only when the attribute is there, so the defaults of PMField survive a
            // missing one. An attribute that is present but empty does replace its default.
            auto read = [&](const char *attribute, QString &out) {
                if (attributes.hasAttribute(QLatin1String(attribute)))
                    out = attributes.value(QLatin1String(attribute)).toString();
            };
            read("Identifier", field.identifier);
            read("FieldName", field.label);
            read("Column", field.column);
            read("Visible", field.visible);
            read("NumRows", field.rows);
            fields.append(field);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Tested after the loop, as an error may come late: fields gathered before a break in the text
    // are thrown away rather than returned as a partial layout. A well-formed document without
    // fields gives an empty list, not none.
    if (reader.hasError() || !sawRoot)
        return std::nullopt;
    return fields;
}

// Keeps a label only where it differs from the name the field has anyway. For "Byline", the label
// "Photographer" becomes the title, while "Byline" or "Creator/Photographer" gives none. The "Supp
// Cat" fields share one field here, so a label meant for one of them is dropped.
std::optional<QString> titleFor(const PMField &field, const QString &fieldId, const QString &label)
{
    // The plain label "Caption" counts as the default name of this field, so it isn't stored as a
    // custom title.
    const QString compared = fieldId == QLatin1String("Description/Caption") ? QStringLiteral("Caption") : fieldId;
    if (label.isEmpty() || label == field.identifier || label == compared
        || field.identifier.startsWith(QLatin1String("Supp Cat")))
        return std::nullopt;
    return label;
}

} // namespace

// Names match exactly, case included, and several may lead to one id. A target must be in
// allFieldIDs(), or fromPM() treats the field as unknown.
const QHash<QString, QString> &FieldLayout::pmAliases()
{
    static const QHash<QString, QString> aliases = {
        {"Description Writers", "Description Writer"},
        {"Caption Writer", "Description Writer"},
        {"Supp Cat 1", "Supplemental Categories"},
        {"Supp Cat 2", "Supplemental Categories"},
        {"Supp Cat 3", "Supplemental Categories"},
        {"Date", "Date Created"},
        {"Time and Date", "Date Created"},
        {"Date/Time Created", "Date Created"},
        {"Featured Org. Name", "Featured Organisation Name"},
        {"Featured Org. Code", "Featured Organisation Code"},
        {"Persons shown", "Persons Shown"},
        {"Alt Text", "Alt Text (Accessibility)"},
        {"Location", "Sublocation"},
        {"Object Name", "Title/Object Name"},
        {"Title", "Title/Object Name"},
        {"Byline", "Creator/Photographer"},
        {"Byline Title", "Creator's Job Title"},
        {"Copyright Notice", "Copyright"},
        {"Transmission Reference", "Job ID/Trans Ref"},
        {"Country Code", "ISO Country Code"},
        {"Subject Code", "IPTC Subject Code"},
        {"Genre", "Intellectual Genre"},
        {"Scene", "IPTC Scene"},
        {"Model Age", "Model Ages"},
        {"Contact Address", "Address"},
        {"Contact City", "City (Contact)"},
        {"Contact State", "State (Contact)"},
        {"Contact Zip", "Postal Code"},
        {"Contact Country", "Country (Contact)"},
        {"Contact Emails", "Emails"},
        {"Contact Phones", "Phones"},
        {"Contact Web URLs", "Web URLs"},
    };
    return aliases;
}

const QSet<QString> &FieldLayout::pmNotFields()
{
    static const QSet<QString> names = {"Color Class", "Rating", "Tag"};
    return names;
}

// Looks for the element as plain XML first and then in escaped form. The name must stand in a tag
// without attributes, and the first occurrence of each form is the one examined.
std::optional<QString> FieldLayout::list(const QString &name, const QString &text)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start >= 0) {
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end >= 0) {
            const QString inside = text.mid(start + open.size(), end - start - open.size());
            // An element of this name without field children isn't taken as the layout; the search
            // then goes on to the escaped form.
            if (inside.contains(QLatin1String("<Field_")))
                return open + inside + close;
        }
    }

    const QString escapedOpen = QStringLiteral("&lt;") + name + QStringLiteral("&gt;");
    const QString escapedClose = QStringLiteral("&lt;/") + name + QStringLiteral("&gt;");
    const qsizetype escapedStart = text.indexOf(escapedOpen);
    if (escapedStart < 0)
        return std::nullopt;
    const qsizetype escapedEnd = text.indexOf(escapedClose, escapedStart + escapedOpen.size());
    if (escapedEnd < 0)
        return std::nullopt;
    // Undoes one level of escaping: &lt;Field_1 Identifier=&quot;City&quot;&gt; becomes <Field_1
    // Identifier="City">.
    QString xml = text.mid(escapedStart, escapedEnd + escapedClose.size() - escapedStart);
    // "&amp;" last: "&amp;lt;" stands for the entity "&lt;", not for a bare "<".
    xml.replace(QLatin1String("&lt;"), QLatin1String("<"));
    xml.replace(QLatin1String("&gt;"), QLatin1String(">"));
    xml.replace(QLatin1String("&quot;"), QLatin1String("\""));
    xml.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return xml;
}

std::optional<FieldLayout::PMLayout> FieldLayout::fromPM(const QString &xml)
{
    std::optional<QList<PMField>> fields = readFields(xml);
    if (!fields || fields->isEmpty())
        return std::nullopt;
    // Sorting by value puts Field_10 after Field_2, which sorting by name would not. Being stable,
    // it keeps document order among equal numbers, which decides which of two duplicates is met
    // first.
    std::stable_sort(fields->begin(), fields->end(),
                     [](const PMField &a, const PMField &b) { return a.number < b.number; });

    static const QSet<QString> known(allFieldIDs().cbegin(), allFieldIDs().cend());
    PMLayout result;
    QSet<QString> used;
    for (const PMField &field : *fields) {
        const QString label = trimmedLabel(field.label);
        // Two columns exist here, so any number above 0 goes right: "3" gives 1, while "0", "-1"
        // and unreadable text give 0.
        const int column = wholeNumber(field.column).value_or(0) > 0 ? 1 : 0;
        const bool visible = field.visible.toLower() == QLatin1String("true");

        if (field.identifier.startsWith(groupLabel)) {
            // The whole identifier follows the prefix, so "Group Label 1" gets the id "group:Group
            // Label 1" and headings with different identifiers stay apart.
            result.layout.items.append(Item(Item::groupPrefix + field.identifier,
                                            label.isEmpty() ? std::nullopt : std::optional<QString>(label), column,
                                            visible));
            continue;
        }
        // An identifier without an alias stands for itself, as "Headline" does.
        const QString fieldId = pmAliases().value(field.identifier, field.identifier);
        if (known.contains(fieldId)) {
            // The first field to reach an id wins. With "Supp Cat 1" to "Supp Cat 3", the first
            // sets place and visibility, and the others are dropped without being reported as
            // skipped.
            if (used.contains(fieldId))
                continue;
            used.insert(fieldId);
            const qint64 rows = wholeNumber(field.rows).value_or(0);
            // Heights of 0 or 1 and unreadable ones are stored as none, leaving the height to the
            // panel; "4" is stored as 4. The cap at INT_MAX comes before the cast, so a huge
            // 64-bit number can't turn into some other height.
            result.layout.items.append(Item(fieldId, titleFor(field, fieldId, label), column, visible,
                                            rows >= 2 ? std::optional<int>(int(std::min<qint64>(rows, INT_MAX)))
                                                      : std::nullopt));
            continue;
        }
        // Only fields that were on show are reported; a hidden unknown field is left out silently.
        if (visible && !pmNotFields().contains(field.identifier))
            result.skipped.append(field.identifier);
    }
    // Adds the fields the imported panel didn't mention, hidden, so they can still be switched on.
    result.layout = result.layout.completed();
    return result;
}
