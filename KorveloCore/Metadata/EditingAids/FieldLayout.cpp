/*
 * Builds the standard two-column layout and edits layouts held as one flat list of items. The
 * section lists are the source of the rest: they give the known field ids, the standard layout and
 * the column a missing field goes to. Items of both columns may be interleaved in the list, so
 * edits work out positions within a column first and then apply them to the whole list. The
 * stepping and jumping methods all end in move(), which alone changes the order.
 */
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include "KorveloCore/Metadata/IPTC.h"

#include <QHashFunctions>

namespace {

// Serves as both the heading's text and the part of its id after "group:".
const QString moreFields = QStringLiteral("More Fields");

QStringList contactFieldIds()
{
    QStringList ids;
    for (const IPTC::ContactPart &part : IPTC::contactParts())
        ids.append(part.id);
    return ids;
}

QList<FieldLayout::Section> makeStandardLeft()
{
    return {
        {QStringLiteral("Image Content"),
         {"Description/Caption", "Alt Text (Accessibility)", "Extended Description", "Description Writer", "Headline",
          "Keywords", "Persons Shown", "Featured Organisation Name", "Featured Organisation Code", "IPTC Scene"}},
        {QStringLiteral("Image Rights"),
         {"Creator/Photographer", "Creator's Job Title", "Copyright", "Credit", "Source", "Copyright URL",
          "Rights Usage Terms"}},
        {QStringLiteral("Status"),
         {"Title/Object Name", "Job ID/Trans Ref", "Special Instructions", "Category", "Supplemental Categories",
          "Urgency"}},
        {QStringLiteral("Contact Info"), contactFieldIds()},
    };
}

QStringList fieldsOf(const QList<FieldLayout::Section> &sections)
{
    QStringList ids;
    for (const FieldLayout::Section &section : sections)
        ids += section.fieldIds;
    return ids;
}

// Where a field that a layout lacks is added: the right column for the fields the
// standard layout shows there.
int homeColumn(const QString &id)
{
    // The set is built once, on first use. "City" gives 1 and "Headline" gives 0; an id in neither
    // right-hand list, such as "Hierarchical Keywords", also gives 0.
    static const QSet<QString> right = [] {
        QStringList ids = fieldsOf(FieldLayout::standardRight()) + FieldLayout::gettyFields();
        return QSet<QString>(ids.cbegin(), ids.cend());
    }();
    return right.contains(id) ? 1 : 0;
}

// The position of the first item with the id, or -1. It counts within the list passed in, so an
// index into one column's items is no index into the full list.
qsizetype indexOf(const QList<FieldLayout::Item> &items, const QString &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

// ---- Item and kind ------------------------------------------------------------------------

const QString FieldLayout::Item::groupPrefix = QStringLiteral("group:");

FieldLayout::Item::Item(QString id, std::optional<QString> title, int column, bool visible, std::optional<int> rows)
    : id(std::move(id))
    , title(std::move(title))
    , column(column)
    , visible(visible)
    , rows(rows)
{
}

bool FieldLayout::Item::isGroup() const
{
    return id.startsWith(groupPrefix);
}

// Whether title and rows are present is hashed beside their values: no title and an empty title
// compare unequal, and so do no rows and 0 rows, though value_or() makes each pair look alike.
size_t qHash(const FieldLayout::Item &item, size_t seed)
{
    return qHashMulti(seed, item.id, item.title.value_or(QString()), item.title.has_value(), item.column, item.visible,
                      item.rows.value_or(0), item.rows.has_value());
}

QString FieldLayout::toString(Kind kind)
{
    return kind == Kind::Info ? QStringLiteral("info") : QStringLiteral("template");
}

// The exact inverse of toString(), case included: "Info" gives none.
std::optional<FieldLayout::Kind> FieldLayout::kindFromString(const QString &text)
{
    if (text == QLatin1String("info"))
        return Kind::Info;
    if (text == QLatin1String("template"))
        return Kind::Template;
    return std::nullopt;
}

QString FieldLayout::settingsKey(Kind kind)
{
    return QStringLiteral("fieldLayout.") + toString(kind);
}

// ---- Standard lists -------------------------------------------------------------------------

const QList<FieldLayout::Section> &FieldLayout::standardLeft()
{
    static const QList<Section> sections = makeStandardLeft();
    return sections;
}

const QList<FieldLayout::Section> &FieldLayout::standardRight()
{
    static const QList<Section> sections = {
        {QStringLiteral("Event and Location"),
         {"Event", "Date Created", "Sublocation", "City", "State/Province", "Country", "ISO Country Code",
          "IPTC Subject Code", "Intellectual Genre"}},
        {QStringLiteral("Models and Properties"),
         {"Model Ages", "Additional Model Info", "Model Release Status", "Property Release Status",
          "Digital Source Type", "Data Mining"}},
    };
    return sections;
}

const QStringList &FieldLayout::gettyFields()
{
    static const QStringList ids = {"Personality", "Image Rank", "Call for Image", "Exclusive Coverage",
                                    "Composition", "Routing Destinations", "Routing Exclusions"};
    return ids;
}

const QStringList &FieldLayout::hiddenExtras()
{
    static const QStringList ids = {QStringLiteral("Hierarchical Keywords")};
    return ids;
}

const QStringList &FieldLayout::allFieldIDs()
{
    // The order matters beyond lookup: completed() appends missing fields in this sequence.
    static const QStringList ids = fieldsOf(standardLeft()) + fieldsOf(standardRight()) + gettyFields() + hiddenExtras();
    return ids;
}

FieldLayout FieldLayout::standard()
{
    FieldLayout layout;
    auto addSections = [&](const QList<Section> &sections, int column) {
        for (const Section &section : sections) {
            // The heading goes in before its fields because list order is screen order; nothing
            // else ties a field to its section.
            layout.items.append(Item(Item::groupPrefix + section.name, section.name, column, true));
            for (const QString &id : section.fieldIds)
                layout.items.append(Item(id, std::nullopt, column, true));
        }
    };
    addSections(standardLeft(), 0);
    addSections(standardRight(), 1);
    // The heading is hidden along with the Getty fields below it, so no heading stands over an
    // empty section.
    layout.items.append(Item(Item::groupPrefix + moreFields, moreFields, 1, false));
    for (const QString &id : gettyFields())
        layout.items.append(Item(id, std::nullopt, 1, false));
    for (const QString &id : hiddenExtras())
        layout.items.append(Item(id, std::nullopt, 0, false));
    return layout;
}

// ---- The layout ----------------------------------------------------------------------------

FieldLayout::FieldLayout(QList<Item> items)
    : items(std::move(items))
{
}

// Works on a copy and only appends, so existing items keep their order and settings, ids unknown
// to allFieldIDs() included. Headings are not restored. Completing a complete layout changes
// nothing.
FieldLayout FieldLayout::completed() const
{
    FieldLayout layout = *this;
    QSet<QString> present;
    for (const Item &item : items)
        present.insert(item.id);
    for (const QString &id : allFieldIDs()) {
        if (!present.contains(id))
            layout.items.append(Item(id, std::nullopt, homeColumn(id), false));
    }
    return layout;
}

QList<FieldLayout::Item> FieldLayout::column(int c) const
{
    QList<Item> result;
    for (const Item &item : items) {
        if (item.column == c)
            result.append(item);
    }
    return result;
}

std::optional<FieldLayout::Item> FieldLayout::item(const QString &id) const
{
    const qsizetype at = indexOf(items, id);
    if (at < 0)
        return std::nullopt;
    return items.at(at);
}

// Goes column by column because the list may mix the two: a left field stored after a right one
// still comes first.
QStringList FieldLayout::tabOrder() const
{
    QStringList ids;
    for (int c : {0, 1}) {
        for (const Item &item : column(c)) {
            if (item.visible && !item.isGroup())
                ids.append(item.id);
        }
    }
    return ids;
}

void FieldLayout::update(const QString &id, const std::function<void(Item &)> &change)
{
    const qsizetype at = indexOf(items, id);
    // The callback gets the item in the list itself, whereas item() hands out a copy whose changes
    // would be lost.
    if (at >= 0)
        change(items[at]);
}

void FieldLayout::move(const QString &id, const std::optional<QString> &before, int column)
{
    // Without this, the item would be removed below, then not found as its own target, and end up
    // at the end of the column.
    if (before == id)
        return;
    const qsizetype at = indexOf(items, id);
    if (at < 0)
        return;
    // The copy is taken before the removal, which drops every item with this id.
    Item moved = items.at(at);
    moved.column = column;
    items.removeIf([&](const Item &item) { return item.id == id; });

    if (before) {
        // Looked up after the removal, since taking out an earlier item shifts the target down by
        // one. If `before` isn't in the layout, the item goes to the end of `column` instead.
        const qsizetype target = indexOf(items, *before);
        if (target >= 0) {
            moved.column = items.at(target).column;
            items.insert(target, moved);
            return;
        }
    }
    // Searches backwards for the column's last item and inserts behind it. With A, B, C on the
    // left and D on the right, moving B to the left's end gives A, C, B, D. An empty column has no
    // such item, and the moved one goes to the end of the list.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items.at(i).column == column) {
            items.insert(i + 1, moved);
            return;
        }
    }
    items.append(moved);
}

void FieldLayout::step(const QString &id, int delta)
{
    const std::optional<Item> found = item(id);
    if (!found || delta == 0)
        return;
    // Siblings include headings and hidden items, so each of them counts as a place to step over.
    const QList<Item> siblings = column(found->column);
    const qsizetype at = indexOf(siblings, id);
    const qsizetype to = at + delta;
    // A step past either end does nothing; it neither wraps nor stops at the edge.
    if (to < 0 || to >= siblings.size())
        return;
    // Moving down means going before the item after the one it passes.
    const qsizetype anchor = delta < 0 ? to : to + 1;
    // In A, B, C, moving A down gives `to` 1 and anchor 2, so A goes before C: B, A, C. Moving B
    // down gives anchor 3, past the last sibling, so B goes to the column's end.
    if (anchor < siblings.size())
        move(id, siblings.at(anchor).id, found->column);
    else
        move(id, std::nullopt, found->column);
}

void FieldLayout::toTop(const QString &id)
{
    const std::optional<Item> found = item(id);
    if (!found)
        return;
    const QList<Item> siblings = column(found->column);
    // The column holds at least the item just found, so front() has something to return.
    if (siblings.front().id != id)
        move(id, siblings.front().id, found->column);
}

void FieldLayout::toBottom(const QString &id)
{
    if (const std::optional<Item> found = item(id))
        move(id, std::nullopt, found->column);
}

void FieldLayout::toOtherColumn(const QString &id)
{
    // Turns 0 into 1 and 1 into 0; the item lands at the end of its new column.
    if (const std::optional<Item> found = item(id))
        move(id, std::nullopt, 1 - found->column);
}
