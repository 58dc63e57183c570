/*
 * Holds the camera rows of one editing session, apart from the store: load reads them, setOwner
 * and setLabel change only the copies in m_rows, and store writes them back. Owners are compared
 * trimmed and in lower case, while a row keeps the text as typed until it is stored. store checks
 * nothing itself, so clash has to be asked first.
 */
#include "Korvelo/IngestWindow/Cameras/CameraSheetRows.h"

#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Settings/Defaults.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace {

const QString cameraWord = QStringLiteral("Camera ");

} // namespace

QString CameraSheetRows::trimmed(const QString &text)
{
    // Both loops stop where the two indexes meet, so a text of only blanks ends with start equal
    // to end and gives an empty string.
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

namespace {

// The form in which two owners count as the same person: " Ann" and "ann" both become "ann". clash
// builds its keys by the same rule, and the two must stay in step.
QString normalised(const QString &owner)
{
    return CameraSheetRows::trimmed(owner).toLower();
}

QStringList allLabels()
{
    QStringList labels;
    for (const QString &letter : CameraOwners::letters())
        labels.append(cameraWord + letter);
    return labels;
}

QVariantMap owners()
{
    return Defaults::standard().dictionaryValue(CameraOwners::ownersKey).value_or(QVariantMap());
}

// The type is checked because toString would turn a stored number into text and so into an owner's
// name.
QString ownerOf(const QVariantMap &stored, const QString &serial)
{
    const QVariant value = stored.value(serial);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

CameraSheetRows CameraSheetRows::load()
{
    const QVariantMap stored = owners();
    QList<Row> rows;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QString owner = ownerOf(stored, it.key());
        if (!trimmed(owner).isEmpty()) // an owner of only blanks is no owner
            rows.append({it.key(), owner, CameraOwners::label(it.key())});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rows equal in both owner and label keep the map's order, which is by serial number.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int order = collator.compare(a.owner, b.owner);
        return order != 0 ? order < 0 : a.label < b.label;
    });
    return CameraSheetRows(rows);
}

void CameraSheetRows::setOwner(const QString &serial, const QString &owner)
{
    for (Row &row : m_rows)
        if (row.id == serial)
            row.owner = owner;
    nextFreeLetter(serial, owner);
}

void CameraSheetRows::setLabel(const QString &serial, const QString &label)
{
    for (Row &row : m_rows)
        if (row.id == serial)
            row.label = label;
}

// Keeps the row's label unless another camera of the same owner has it. If Ann has Camera A and
// Camera C, a third Camera A given to her becomes Camera B. When no label is free the row stays as
// it is, and clash reports it.
void CameraSheetRows::nextFreeLetter(const QString &serial, const QString &owner)
{
    const QString wanted = normalised(owner);
    if (wanted.isEmpty())
        return;
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.id == serial; });
    if (found == m_rows.end())
        return;
    QStringList taken;
    for (const Row &row : m_rows)
        if (row.id != serial && normalised(row.owner) == wanted)
            taken.append(row.label);
    if (!taken.contains(found->label))
        return;
    for (const QString &label : allLabels())
        if (!taken.contains(label)) {
            found->label = label;
            return;
        }
}

QStringList CameraSheetRows::letterChoices(const Row &row) const
{
    const QString owner = normalised(row.owner);
    const qsizetype sameOwner = owner.isEmpty()
        ? 0
        : std::count_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &other) { return normalised(other.owner) == owner; });
    // A label that is not among the letters gives -1, raised to 0 so that it asks for no extra
    // choices. Camera H is at position 7, so its row is offered eight letters, A to H, even if its
    // owner has one camera.
    const qsizetype position = std::max<qsizetype>(allLabels().indexOf(row.label), 0);
    const qsizetype count = std::min<qsizetype>(std::max({qsizetype(6), sameOwner, position + 1}), 26);
    return CameraOwners::letters().mid(0, count);
}

std::optional<QString> CameraSheetRows::clash() const
{
    QHash<QString, QString> seen; // owner|label → serial
    for (const Row &row : m_rows) {
        const QString owner = trimmed(row.owner);
        if (owner.isEmpty())
            continue;
        // The label is part of the key, so one owner may have many cameras as long as their labels
        // differ.
        const QString key = owner.toLower() + u'|' + row.label;
        const auto earlier = seen.constFind(key);
        if (earlier != seen.constEnd())
            return row.owner + QStringLiteral(" has two cameras as ") + row.label + QStringLiteral(" (·") + earlier->right(4)
                + QStringLiteral(" and ·") + row.id.right(4) + QStringLiteral("). Give one another letter.");
        seen.insert(key, row.id);
    }
    return std::nullopt;
}

void CameraSheetRows::store() const
{
    for (const Row &row : m_rows) {
        // The trimmed owner is compared with the store, so a stored "Ann " is rewritten as "Ann"
        // even if nobody edited it. A row whose owner was cleared has the empty owner stored, and
        // its label is left alone.
        const QString owner = trimmed(row.owner);
        if (owner != ownerOf(owners(), row.id))
            CameraOwners::set(row.id, owner);
        if (!owner.isEmpty())
            CameraOwners::setLabel(row.id, row.label);
    }
}
