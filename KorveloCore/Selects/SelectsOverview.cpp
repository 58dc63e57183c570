#include "KorveloCore/Selects/SelectsOverview.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Support/FolderPaths.h"
#include "Platform/Text/TextOrder.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QString levelSeparator = QStringLiteral(" \u203A ");

QString catalogName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace

SelectsOverview SelectsOverview::make(const QList<Photo> &picked, const std::optional<Project> &project)
{
    const Selects::Location location = ProjectSelects::location(project);
    SelectsOverview overview;
    for (const Photo &photo : picked)
        if (!SelectsFolders::isInSelects(photo.url()))
            overview.planned.append(photo);
    overview.plan = Selects::plan(overview.planned, location);

    QMap<QString, Destination> rows;
    QSet<QString> selectsFolders;
    for (qsizetype i = 0; i < overview.planned.size() && i < overview.plan.size(); ++i) {
        const Selects::Entry &entry = overview.plan.at(i);
        const QString folder = Selects::folder(overview.planned.at(i).url(), location);
        selectsFolders.insert(folder);
        const QString landing = entry.files.isEmpty() ? folder : QFileInfo(entry.files.first().second).path();
        const QString name = shown(landing, project);
        Destination &row = rows[name];
        row.folder = name;
        ++(entry.already ? row.already : row.fresh);
    }
    overview.destinations = rows.values();
    TextOrder::sortBy(overview.destinations, [](const Destination &row) { return row.folder; });

    if (project) {
        QSet<QString> paths;
        for (const QString &folder : std::as_const(selectsFolders))
            if (const std::optional<QStringList> levels = LightroomLink::batchCollection(folder, *project))
                paths.insert(levels->join(levelSeparator));
        overview.collections = QStringList(paths.cbegin(), paths.cend());
        TextOrder::sort(overview.collections);
    }
    return overview;
}

int SelectsOverview::updated() const
{
    return int(std::count_if(plan.cbegin(), plan.cend(), [](const Selects::Entry &entry) { return entry.already; }));
}

QString SelectsOverview::shown(const QString &folder, const std::optional<Project> &project)
{
    if (project)
        if (const std::optional<QStringList> inner = FolderPaths::below(folder, project->folder))
            return inner->join(levelSeparator);
    return folder;
}

SelectsOverview::CatalogState SelectsOverview::catalogState(const std::optional<QString> &catalog,
                                                            const LightroomLink::Settings &lr, const QDateTime &now)
{
    if (!catalog)
        return {QStringLiteral("No catalogue chosen: the photos wait for the catalogue linked to this project."), false};
    const std::optional<QString> open = lr.lightroomOpen(now) ? lr.catalog : std::nullopt;
    const QString chosen = Project::standardised(*catalog);
    if (open && *open == chosen)
        return {QStringLiteral("Open in Lightroom now: Import opens as soon as the copies are checked."), true};
    if (open)
        return {QStringLiteral("Lightroom has ") + catalogName(*open) + QStringLiteral(" open. Import opens when you open ")
                    + catalogName(chosen) + u'.',
                false};
    return {QStringLiteral("Lightroom isn't open. Import opens when you open ") + catalogName(chosen)
                + QStringLiteral(" in it."),
            false};
}

QString SelectsOverview::backupLine(const std::optional<Project> &project)
{
    if (!project)
        return QStringLiteral("Not in a project: no backup is made.");
    if (!project->backupPath)
        return QStringLiteral("This project has no backup.");
    const QString drive = BackupQueue::drive(*project->backupPath);
    const QString name = drive == QStringLiteral("/") ? QStringLiteral("this computer") : BackupQueue::driveName(drive);
    if (BackupQueue::driveConnected(*project->backupPath))
        return QStringLiteral("Backed up to ") + name + QStringLiteral(", checked the same way as an ingest.");
    return QStringLiteral("Backed up to ") + name + QStringLiteral(" once it's plugged in.");
}
