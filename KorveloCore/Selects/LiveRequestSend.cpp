#include "KorveloCore/Selects/LiveRequestSend.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Selects/LiveRequestNames.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Errors/SystemError.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace LiveRequestSend {

namespace {

void appendMissing(QStringList &list, const QStringList &added)
{
    for (const QString &each : added)
        if (!list.contains(each))
            list.append(each);
}

QStringList standardisedPaths(const QList<Photo> &photos)
{
    QStringList paths;
    for (const Photo &photo : photos)
        paths.append(Project::standardised(photo.url()));
    return paths;
}

} // namespace

Planned plan(const QList<Photo> &photos, const Project &project)
{
    const Selects::Location where = ProjectSelects::location(project);
    QList<Photo> toCopy;
    for (const Photo &photo : photos)
        if (!SelectsFolders::isInSelects(photo.url()))
            toCopy.append(photo);
    Planned planned{Selects::plan(toCopy, where), {}};
    QHash<QString, QString> selectsOf;
    for (qsizetype i = 0; i < toCopy.size() && i < planned.entries.size(); ++i) {
        const Selects::Entry &entry = planned.entries.at(i);
        const QString &photo = toCopy.at(i).url();
        if (entry.already || entry.files.isEmpty())
            selectsOf.insert(photo, Selects::folder(photo, where) + u'/' + QFileInfo(photo).fileName());
        else
            selectsOf.insert(photo, entry.files.first().second);
    }
    for (const Photo &photo : photos)
        planned.targets.append(selectsOf.value(photo.url(), photo.url()));
    return planned;
}

QStringList copy(const Planned &planned, const Project &project)
{
    return Selects::copy(planned.entries, project.raws(), ProjectSelects::backupRaws(project), BackupQueue::shared())
        .failures;
}

Recorded record(const Project &project, const QList<Photo> &photos, const QStringList &targets, const Choice &choice,
                const QDateTime &now)
{
    const QString key = ProjectSelects::key(project);
    LiveRequests::Store store = LiveRequests::load(key);
    Recorded recorded;
    if (choice.addToLast && !store.requests.isEmpty()) {
        recorded.request = store.requests.takeLast();
        appendMissing(recorded.request.photos, standardisedPaths(photos));
        appendMissing(recorded.request.selects, targets);
        recorded.request.preset = choice.preset;
    } else {
        qint64 highest = 0;
        for (const LiveRequests::Request &each : std::as_const(store.requests))
            highest = std::max(highest, each.number);
        recorded.request = {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), highest + 1, now,
                            LiveRequestNames::cleaned(choice.name), choice.preset, standardisedPaths(photos), targets};
    }
    store.requests.append(recorded.request);
    recorded.saveFailure = LiveRequests::save(key, store);

    const QString title = recorded.request.title();
    recorded.folder = project.folder + u'/' + LiveRequestNames::parentFolder(project.rawsAndFinals.value_or(false)) + u'/'
                      + LiveRequestNames::folderName(title);
    // The record and the job matter more than the folder: they are written even without it.
    if (const int error = DurableFolders::make(recorded.folder, project.folder))
        recorded.folderFailure = SystemError::describe(error);
    recorded.job = LightroomLink::write({{QStringLiteral("kind"), QStringLiteral("request")},
                                         {QStringLiteral("project"), key},
                                         {QStringLiteral("projectName"), project.name},
                                         {QStringLiteral("collection"), QStringLiteral("Live-Requests/") + title},
                                         {QStringLiteral("preset"), choice.preset.value_or(QString())},
                                         {QStringLiteral("export"), choice.exportNow ? QStringLiteral("1") : QStringLiteral("0")},
                                         {QStringLiteral("exportFolder"), recorded.folder},
                                         {QStringLiteral("id"), recorded.request.id}},
                                        targets, {});
    return recorded;
}

QString failureMessage(const QStringList &failures)
{
    return QStringLiteral("Not sent: %1 file%2 couldn't be copied to Selects")
        .arg(failures.size())
        .arg(failures.size() == 1 ? QString() : QStringLiteral("s"));
}

Outcome outcome(int count, const Recorded &recorded, bool lightroomOpen, const std::optional<QString> &backTo)
{
    const QString title = recorded.request.title();
    QStringList missed;
    if (recorded.saveFailure)
        missed.append(QStringLiteral("wasn't recorded (") + *recorded.saveFailure + u')');
    if (!recorded.job.placed)
        missed.append(QStringLiteral("wasn't handed to Lightroom (") + recorded.job.reason + u')');
    if (recorded.folderFailure)
        missed.append(QStringLiteral("has no folder to export to (") + *recorded.folderFailure + u')');
    QString text = missed.isEmpty()
                       ? QStringLiteral("%1 sent to Live-Requests \u203A %2 (%3)")
                             .arg(QString::number(count), title,
                                  lightroomOpen ? QStringLiteral("ready to edit in Lightroom shortly")
                                                : QStringLiteral("in Lightroom when you open the catalogue"))
                       : QStringLiteral("The copies are in Selects, but Live-Requests \u203A ") + title + u' '
                             + missed.join(QStringLiteral(" and "));
    if (backTo)
        text += QStringLiteral("; back to ") + *backTo;
    return {missed.isEmpty(), text};
}

} // namespace LiveRequestSend
