#include "KorveloCore/Selects/SelectsBatches.h"

#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Selects/SelectsOverview.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace SelectsBatches {

namespace {

struct Batch
{
    QStringList copies;
    // The standardised paths of the photos the copies were made from.
    QStringList photos;
};

// Where each photo's copy lies, by Selects folder, in plan order.
QMap<QString, Batch> batchMap(const QList<Photo> &photos, const QList<Selects::Entry> &plan, const Project &project)
{
    const Selects::Location location = ProjectSelects::location(project);
    QMap<QString, Batch> batches;
    for (qsizetype i = 0; i < photos.size() && i < plan.size(); ++i) {
        const Selects::Entry &entry = plan.at(i);
        const QString folder = Selects::folder(photos.at(i).url(), location);
        // A photo already there is listed by its own name: its entry holds only files to
        // refresh, such as its sidecar.
        const QString copy = entry.already || entry.files.isEmpty()
                                 ? folder + u'/' + QFileInfo(photos.at(i).url()).fileName()
                                 : entry.files.first().second;
        Batch &batch = batches[folder];
        batch.copies.append(copy);
        batch.photos.append(Project::standardised(photos.at(i).url()));
    }
    return batches;
}

QMap<QString, QString> jobFields(const Project &project, const QStringList &collection, const Choice &choice)
{
    QMap<QString, QString> fields{{QStringLiteral("kind"), QStringLiteral("batch")},
                                  {QStringLiteral("project"), ProjectSelects::key(project)},
                                  {QStringLiteral("projectName"), project.name},
                                  {QStringLiteral("collection"), collection.join(u'/')}};
    if (choice.catalog)
        fields.insert(QStringLiteral("catalog"), Project::standardised(*choice.catalog));
    if (!choice.preset.isEmpty())
        fields.insert(QStringLiteral("preset"), choice.preset);
    return fields;
}

std::optional<QString> markBatched(const Project &project, const QSet<QString> &handed)
{
    const QString key = ProjectSelects::key(project);
    LiveRequests::Store store = LiveRequests::load(key);
    QSet<QString> requested;
    for (const LiveRequests::Request &request : std::as_const(store.requests))
        requested.unite(QSet<QString>(request.photos.cbegin(), request.photos.cend()));
    const QSet<QString> hits = requested & handed;
    if (store.batched.contains(hits))
        return std::nullopt;
    store.batched.unite(hits);
    return LiveRequests::save(key, store);
}

} // namespace

Sent send(const QList<Photo> &photos, const QList<Selects::Entry> &plan, const Project &project, const Choice &choice)
{
    Sent sent;
    QSet<QString> handed;
    const QMap<QString, Batch> batches = batchMap(photos, plan, project);
    for (auto batch = batches.cbegin(); batch != batches.cend(); ++batch) {
        const QString shown = SelectsOverview::shown(batch.key(), project);
        const std::optional<QStringList> collection = LightroomLink::batchCollection(batch.key(), project);
        if (!collection) {
            handed.unite(QSet<QString>(batch->photos.cbegin(), batch->photos.cend()));
            continue;
        }
        const LightroomLink::Written written =
            LightroomLink::write(jobFields(project, *collection, choice), batch->copies, {});
        if (!written.placed) {
            sent.missed.append(shown + QStringLiteral(" (") + written.reason + u')');
            continue;
        }
        for (qsizetype i = 0; i < batch->copies.size(); ++i)
            if (!written.leftOut.contains(Project::standardised(batch->copies.at(i))))
                handed.insert(batch->photos.at(i));
        if (!written.leftOut.isEmpty())
            sent.missed.append(shown + QStringLiteral(" (%1 file%2 whose name holds a line break)")
                                           .arg(written.leftOut.size())
                                           .arg(written.leftOut.size() == 1 ? QString() : QStringLiteral("s")));
    }
    sent.storeFailure = markBatched(project, handed);
    return sent;
}

QString withMissed(const QString &copied, const Sent &sent)
{
    QString text = copied;
    if (!sent.missed.isEmpty())
        text += QStringLiteral(". The batch didn't reach Lightroom: ") + sent.missed.join(QStringLiteral(", "));
    if (sent.storeFailure)
        text += QStringLiteral(". The live requests weren't marked batched (") + *sent.storeFailure + u')';
    return text;
}

} // namespace SelectsBatches
