/*
 * Makes the folder tree on disk and works out in which folders a sample photo lands. make builds
 * the nodes once and hands the same list to write, first for the main drive and then for the
 * backup, where nodes marked as not on the backup are left out. path touches no disk and doesn't
 * use the nodes: it walks the steps of the setup itself.
 */
#include "Korvelo/FolderOrganiser/Tree.h"

#include "KorveloCore/Ingest/Planning/FolderPlan.h"

#include <QFile>

#include <filesystem>

namespace FO::Tree {

namespace {

const QString remainingDays = QStringLiteral("\u2026to ");

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The days a "…to Day n" example stands for, from the fourth on; absent when its last
// word is no number.
std::optional<int> lastDay(const Node &node)
{
    if (!node.name.startsWith(remainingDays) || node.key != QStringLiteral("day"))
        return std::nullopt;
    bool isNumber = false;
    // The last word carries the number: "…to Day 9" gives 9.
    const int days = node.name.section(QLatin1Char(' '), -1).toInt(&isNumber);
    return isNumber ? std::optional(days) : std::nullopt;
}

void write(const Setup &setup, const QList<Node> &nodes, const QString &folder, bool backup)
{
    for (const Node &node : nodes) {
        // Skipping the node drops its whole subtree from the backup.
        if (backup && node.notOnBackup)
            continue;
        if (const std::optional<int> days = lastDay(node)) {
            // A last day of 6 makes days 4, 5 and 6; the clamp keeps at least day 4 and stops at
            // maxDays.
            for (int day = 4; day <= std::clamp(*days, 4, Setup::maxDays); ++day) {
                const QString name = FolderPlan::safe(setup.exampleDayName(day));
                std::filesystem::create_directories(fsPath(folder + QLatin1Char('/') + name));
            }
            continue;
        }
        // Node names are cleaned already: never empty, never a point or a path.
        const QString made = folder + QLatin1Char('/') + node.name;
        std::filesystem::create_directories(fsPath(made));
        write(setup, node.kids, made, backup);
    }
}

} // namespace

QStringList path(const Setup &setup, const Sample &sample)
{
    QStringList folders = {projectFolderName(setup)};
    if (setup.parent)
        folders.append(setup.word(QStringLiteral("raws")));
    for (const Step &step : setup.steps) {
        // A locked, rated or jpeg step that matches ends the path, and one that doesn't match adds
        // nothing. So the order of the steps decides: a locked photo with 3 stars goes to
        // whichever of the two steps comes first.
        switch (step.kind) {
        case Step::Kind::locked:
            if (sample.locked)
                return folders << step.word();
            break;
        case Step::Kind::rated:
            if (sample.stars >= 1) {
                folders.append(step.word());
                if (step.perStar)
                    folders.append(QStringLiteral("%1 star%2").arg(sample.stars).arg(sample.stars == 1 ? "" : "s"));
                return folders;
            }
            break;
        case Step::Kind::jpeg:
            if (sample.jpeg)
                return folders << step.word();
            break;
        default:
            folders.append(step.example(sample.second));
        }
    }
    return folders;
}

QString make(const Setup &setup, const QString &folder)
{
    const QString project = FolderPlan::safe(projectFolderName(setup));
    const QList<Node> nodes = build(setup);
    const QString main = folder + QLatin1Char('/') + project;
    std::filesystem::create_directories(fsPath(main));
    write(setup, nodes, main, false);
    if (setup.backupMode != Setup::BackupMode::none) {
        // The backup tree lies beside the project folder, inside the same `folder`.
        const QString backup = folder + QStringLiteral("/Backup drive/") + project;
        std::filesystem::create_directories(fsPath(backup));
        write(setup, nodes, backup, true);
    }
    return main;
}

} // namespace FO::Tree
