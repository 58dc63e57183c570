/*
 * Reads batch slots and wedding cards out of the destination names of a plan, by splitting each
 * name at its slashes. For batches, a project without folder plan has its levels at fixed depths,
 * while one with a folder plan needs the key function to say how many levels come before the batch
 * folder. Both ways gather their copies through collect, which keeps one record per key and asks
 * the drives for the next number.
 */
#include "Korvelo/IngestModel/BatchSummary.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString namesSeparator = QStringLiteral(", ");

// Adds a name to the slot's record, or starts the record.
void collect(QList<BatchSummary::Batch> &list, const QStringList &roots, const QString &key, const QString &name,
             const QString &day, const QString &into)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &b) { return b.key == key; });
    if (found == list.end()) {
        // Day, batch folder and next number are settled by the first copy of a key; later copies
        // only add names. The drives are thus asked once per key, not once per copy.
        list.append({key, name, day, BatchSummary::next(roots, key), into});
        return;
    }
    // Whole names are compared, so "Anna" is still added when "Joanna" is already there.
    if (!found->owner.split(namesSeparator).contains(name))
        found->owner += namesSeparator + name;
}

QList<BatchSummary::Batch> plainBatches(const QList<SourcePlan> &plans, const QStringList &roots, bool ownerFirst)
{
    QList<BatchSummary::Batch> list;
    // With depth 3, "Day 1/02/Anna/x.jpg" gives key "Day 1", batch folder "02" and name "Anna".
    // With depth 4 the key takes two levels, and batch folder and name each move one down. Names
    // with fewer parts are skipped, which keeps the indexes below in range.
    const int depth = ownerFirst ? 4 : 3;
    for (const SourcePlan &plan : plans) {
        for (const PlannedCopy &copy : plan.copies) {
            const QStringList parts = copy.name.split(QLatin1Char('/'));
            if (parts.size() < depth)
                continue;
            const QStringList keyParts = parts.mid(0, depth - 2);
            collect(list, roots, keyParts.join(QLatin1Char('/')), parts[depth - 1],
                    keyParts.join(QStringLiteral(" · ")), parts[depth - 2]);
        }
    }
    return list;
}

QList<BatchSummary::Batch> planBatches(const QList<SourcePlan> &plans, const QStringList &roots,
                                       const IngestSettingsBuilder::BatchKey &batchKey)
{
    QList<BatchSummary::Batch> list;
    for (int card = 0; card < plans.size(); ++card) {
        for (const PlannedCopy &copy : plans[card].copies) {
            // No key means the copy belongs to no slot, but an empty key is a valid slot at the
            // top level.
            const std::optional<QString> key = batchKey(copy.source, card);
            if (!key)
                continue;
            const QStringList parts = copy.name.split(QLatin1Char('/'));
            // Empty parts are skipped so that an empty key counts as 0 levels, not 1. Key "Day
            // 1/Studio A" has 2 levels, so parts[2] is the batch folder, and the name needs at
            // least 4 parts to have something inside it.
            const qsizetype levels = key->split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
            if (parts.size() <= levels + 1)
                continue;
            const QString day = key->isEmpty() ? QStringLiteral("Batches") : QString(*key).replace(u'/', QStringLiteral(" · "));
            collect(list, roots, *key, FolderPlan::safe(IngestNames::owner(copy.source)), day, parts[levels]);
        }
    }
    return list;
}

// Whether a path component names a wedding card folder: "Card 3", "Card 3 - Studio B".
bool isCardFolder(const QString &part)
{
    static const QString word = QStringLiteral("Card ");
    if (!part.startsWith(word))
        return false;
    qsizetype end = word.size();
    while (end < part.size() && part[end].isDigit())
        ++end;
    if (end == word.size())
        return false;
    // Only the end of the name or " - " may follow the digits, so "Card 3b" is refused.
    const QStringView rest = QStringView(part).mid(end);
    return rest.isEmpty() || rest.startsWith(QStringLiteral(" - "));
}

} // namespace

QStringList BatchSummary::roots(const Project &project)
{
    return project.allRaws();
}

QString BatchSummary::next(const QStringList &roots, const QString &key)
{
    int number = 1;
    // The highest number wins, so that it is new on every root: 3 on one and 5 on another give
    // "05". Without roots the answer is "01".
    for (const QString &root : roots)
        number = std::max(number, IngestNames::nextBatch(root, key));
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QStringList BatchSummary::existing(const QStringList &roots, const QString &key)
{
    QSet<QString> names;
    for (const QString &root : roots)
        for (const QString &name : QDir(root + QLatin1Char('/') + key).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            if (name.front().isDigit())
                names.insert(name);
    QStringList sorted(names.cbegin(), names.cend());
    // Plain text order, which matches the number order as long as the numbers are padded to the
    // same width.
    sorted.sort();
    return sorted;
}

bool BatchSummary::holds(const QStringList &roots, const QString &key, const QString &name)
{
    return std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
        return QFileInfo::exists(root + QLatin1Char('/') + key + QLatin1Char('/') + name);
    });
}

QList<BatchSummary::Batch> BatchSummary::batches(const QList<SourcePlan> &plans, const Project &project,
                                                 const std::optional<IngestSettingsBuilder::BatchKey> &planBatchKey)
{
    if (project.wedding.value_or(false))
        return {};
    const QStringList batchRoots = roots(project);
    if (!project.folderPlan)
        return plainBatches(plans, batchRoots, project.photographerFirst.value_or(false));
    if (!planBatchKey)
        return {};
    return planBatches(plans, batchRoots, *planBatchKey);
}

QList<BatchSummary::WeddingCard> BatchSummary::weddingCards(const QList<SourcePlan> &plans)
{
    QStringList order;
    QHash<QString, QSet<QString>> shots;
    for (const SourcePlan &plan : plans) {
        for (const PlannedCopy &copy : plan.copies) {
            const QStringList parts = copy.name.split(QLatin1Char('/'));
            const auto card = std::find_if(parts.cbegin(), parts.cend(), isCardFolder);
            if (card == parts.cend())
                continue;
            const QString folder = parts.mid(0, card - parts.cbegin() + 1).join(QStringLiteral(" › "));
            // This test must come before shots[folder] below, which creates the entry.
            if (!shots.contains(folder))
                order.append(folder);
            const QString name = copy.name;
            const qsizetype dot = name.lastIndexOf(u'.');
            const qsizetype slash = name.lastIndexOf(u'/');
            // The extension is cut and the case dropped, so "Card 3/A1.ARW" and "Card 3/a1.jpg"
            // count as one shot. A dot before the last slash belongs to a folder and cuts nothing.
            // The path stays in the name, so equal file names in different subfolders count
            // separately.
            shots[folder].insert((dot > slash ? name.left(dot) : name).toLower());
        }
    }
    QCollator finderOrder;
    // Numeric mode puts "Card 2" before "Card 10".
    finderOrder.setNumericMode(true);
    std::sort(order.begin(), order.end(), [&](const QString &a, const QString &b) { return finderOrder.compare(a, b) < 0; });
    QList<WeddingCard> list;
    for (const QString &folder : order)
        list.append({folder, int(shots[folder].size())});
    return list;
}
