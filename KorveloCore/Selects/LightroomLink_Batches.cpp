#include "KorveloCore/Selects/LightroomLink.h"

#include "KorveloCore/Support/FolderPaths.h"

#include <QFileInfo>

namespace LightroomLink {

namespace {

std::optional<QStringList> weddingBatch(const QStringList &rest, const Project &project)
{
    if (rest.isEmpty())
        return std::nullopt;
    const QList<Project::Shoot> shoots = project.shoots.value_or(QList<Project::Shoot>());
    const auto shoot = std::find_if(shoots.cbegin(), shoots.cend(),
                                    [&](const Project::Shoot &each) { return each.folderName() == rest.first(); });
    if (shoot == shoots.cend())
        return std::nullopt;
    return QStringList{QFileInfo(project.root()).fileName(), Project::weddingSetName(*shoot), QStringLiteral("1st Pass")};
}

// "03 Keynote" → "Batch3"; a folder without a leading number keeps its name.
QString batchLevel(const QString &folder)
{
    qsizetype digits = 0;
    while (digits < folder.size() && folder.at(digits).isDigit())
        ++digits;
    bool isNumber = false;
    const qint64 number = folder.left(digits).toLongLong(&isNumber);
    return digits > 0 && isNumber ? QStringLiteral("Batch") + QString::number(number) : folder;
}

std::optional<QStringList> eventBatch(QStringList rest, const Project &project)
{
    QStringList levels{QStringLiteral("Batches")};
    if (!rest.isEmpty() && rest.first().startsWith(QStringLiteral("Day "))) {
        const QString day = rest.takeFirst();
        if (project.days >= 2)
            levels.append(day);
    }
    if (project.photographerFirst.value_or(false) && rest.size() >= 2)
        levels.append(rest.takeFirst());
    if (rest.isEmpty())
        return std::nullopt;
    levels.append(batchLevel(rest.first()));
    return levels;
}

} // namespace

std::optional<QStringList> batchCollection(const QString &selects, const Project &project)
{
    const QString batchFolder = QFileInfo(Project::standardised(selects)).path();
    const std::optional<QStringList> rest = FolderPaths::below(batchFolder, Project::standardised(project.raws()));
    if (!rest)
        return std::nullopt;
    return project.wedding.value_or(false) ? weddingBatch(*rest, project) : eventBatch(*rest, project);
}

} // namespace LightroomLink
