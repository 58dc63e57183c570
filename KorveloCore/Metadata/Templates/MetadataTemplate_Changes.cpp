/*
 * Works out, field by field, what applying a template to one photo would write. changes() first
 * has withTyped() put the template's plain values into a copy of the photo's context, then expands
 * each applied field against that copy and merges the outcome with the photo's old text. The order
 * matters: a variable in one field can then show what the template itself sets in another.
 */
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <algorithm>

// What a template changes on one photo: its values with codes and variables expanded for
// the photo, then combined with the photo's own values by the caption and append rules.

namespace {

const QString captionId = QStringLiteral("Description/Caption");

// A list field's items with the new ones added, each unless an item that is already
// there (or was just added) reads the same, case aside.
QString appendedItems(const QString &old, const QString &added)
{
    QStringList items = IPTC::split(old);
    for (const QString &item : IPTC::split(added)) {
        const bool present = std::any_of(items.cbegin(), items.cend(), [&item](const QString &existing) {
            return existing.compare(item, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            items.append(item);
    }
    return items.join(QLatin1String(", "));
}

bool isAppendable(const QString &id)
{
    const std::optional<IPTC::Field> field = IPTC::field(id);
    return field && (field->appendable || field->isList());
}

} // namespace

Variables::Context MetadataTemplate::withTyped(const Variables::Context &context, const QMap<QString, QString> &typed)
{
    Variables::Context working = context;
    for (auto entry = typed.cbegin(); entry != typed.cend(); ++entry) {
        // A value with a brace is left out, so the photo's own text stays in the context for that
        // field. With the headline "Rain" and the caption "{headline} today" only the headline
        // goes in, and the caption later becomes "Rain today".
        if (entry.value().isEmpty() || entry.value().contains(QLatin1Char('{')))
            continue;
        working.iptc.insert(entry.key(), CodeReplacements::shared().expand(entry.value(), &working));
    }
    return working;
}

QMap<QString, std::optional<QString>> MetadataTemplate::changes(const QMap<QString, QString> &existing,
                                                                const Variables::Context *context) const
{
    std::optional<Variables::Context> working;
    if (context) {
        QMap<QString, QString> typed;
        for (const QString &id : apply)
            typed.insert(id, values.value(id));
        working = withTyped(*context, typed);
    }
    const Variables::Context *expansion = working ? &*working : nullptr;

    QMap<QString, std::optional<QString>> result;
    for (const QString &id : apply) {
        // Codes go before variables, so braces that a replacement brings in are filled too;
        // without a context they stay as typed.
        QString value = CodeReplacements::shared().expand(values.value(id), expansion);
        if (expansion)
            value = Variables::evaluate(value, *expansion);
        const QString added = IPTC::tidy(value, id);
        const QString old = existing.value(id);

        // Old "Rain" and new "Storm" give "Storm", "Storm Rain" or "Rain Storm" by mode. When
        // either is empty, the caption falls through to the rules below.
        if (id == captionId && !old.isEmpty() && !added.isEmpty()) {
            switch (captionMode) {
            case CaptionMode::replace:
                result.insert(id, added);
                break;
            case CaptionMode::prefix:
                result.insert(id, added + QLatin1Char(' ') + old);
                break;
            case CaptionMode::append:
                result.insert(id, old + QLatin1Char(' ') + added);
                break;
            }
            continue;
        }
        if (append.contains(id) && isAppendable(id) && !old.isEmpty()) {
            if (IPTC::field(id)->isList())
                result.insert(id, appendedItems(old, added));
            else
                result.insert(id, added.isEmpty() ? old : old + QLatin1Char(' ') + added);
            continue;
        }
        // An applied field with no new text still gets an entry, a nullopt, which sets it apart
        // from a field the template does not apply.
        result.insert(id, added.isEmpty() ? std::nullopt : std::optional(added));
    }
    return result;
}
