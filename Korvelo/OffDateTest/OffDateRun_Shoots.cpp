/*
 * Edits the shoots of the copied project and lists the folders and photos that result.
 * editShoots() loads the project from its folder and, with EDIT_WAIT, lets the backup catch up
 * first; changeShoots() then applies the edits, renames, saves and lists. It works on its own copy
 * of the project, so m_project keeps the shoots from before the edits. The continuation is called
 * once on each path, also when the project does not load.
 */
#include "Korvelo/OffDateTest/OffDateRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Projects/ProjectStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

const QString wedding = QStringLiteral("Wedding");

} // namespace

QList<Project::Shoot> OffDateRun::editedShoots(QList<Project::Shoot> shoots, const QString &edits)
{
    for (const QString &edit : edits.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = edit.indexOf(u':');
        // Without a colon indexOf() gives -1, and left(-1) would return the whole text as the
        // verb. Only the first colon divides, so clients may contain one.
        const QString verb = edit.left(std::max<qsizetype>(colon, 0));
        const QStringList arguments = edit.mid(colon + 1).split(u'=', Qt::SkipEmptyParts);
        const std::optional<QDateTime> day = IngestSettings::parseDay(arguments.value(0));
        // An edit short of its day or clients has no meaning to give it.
        if (colon < 0 || !day || arguments.size() < 2)
            continue;
        if (verb == u"rename") {
            // The day is compared as text, and the shoot keeps its id and other fields. Edits work
            // in turn on the same list, so a rename can reach a wedding added earlier in the text,
            // but one already there on that day is found first.
            const auto shoot = std::find_if(shoots.begin(), shoots.end(), [&](const Project::Shoot &s) {
                return s.kind == wedding && IngestSettings::day(s.date) == arguments[0];
            });
            if (shoot != shoots.end())
                shoot->clients = arguments[1];
        } else if (verb == u"add") {
            shoots.append({QUuid::createUuid(), *day, arguments[1], wedding, QString(), std::nullopt});
        }
    }
    std::stable_sort(shoots.begin(), shoots.end(), [](const Project::Shoot &a, const Project::Shoot &b) { return a.date < b.date; });
    return shoots;
}

void OffDateRun::editShoots(std::function<void()> then)
{
    std::optional<Project> project = Project::load(m_project.folder);
    if (!project)
        return then();
    if (!has(QStringLiteral("EDIT_WAIT"))) {
        changeShoots(*project);
        return then();
    }
    waitForBackup([this, project = *project, then = std::move(then)] {
        changeShoots(project);
        then();
    });
}

void OffDateRun::changeShoots(Project project)
{
    // Comes before the edits, while the shoots still give the folder names that the backup was
    // made with.
    if (has(QStringLiteral("EDIT_PARTIAL")))
        plantPartialCopy(project);
    // A project without shoots starts from an empty list, where a rename finds nothing and only an
    // add has an effect.
    const QList<Project::Shoot> changed =
        editedShoots(project.shoots.value_or(QList<Project::Shoot>()), value(QStringLiteral("EDIT_SHOOTS")));
    const QStringList refused = project.changeShoots(changed);
    try {
        ProjectStore::update(project);
    } catch (const Project::Failure &failure) {
        // The folders were renamed: a project file that still names the old ones must not
        // pass for an edited one.
        m_test.finding(QStringLiteral("project not saved: ") + QString::fromUtf8(failure.what()));
    }
    // Done even when saving failed, so that the listing shows the folders of the changed shoots.
    project.makeFolders();
    Autotest::print(QStringLiteral("edited shoots; couldn't rename: ")
                    + (refused.isEmpty() ? QStringLiteral("none") : refused.join(QStringLiteral(", "))));
    listShootFolders();
}

void OffDateRun::plantPartialCopy(const Project &project) const
{
    if (!project.backupPath || !project.shoots)
        return;
    const auto first = std::find_if(project.shoots->cbegin(), project.shoots->cend(),
                                    [](const Project::Shoot &shoot) { return shoot.kind == wedding; });
    if (first == project.shoots->cend())
        return;
    // As an unfinished copy leaves it; a shoot folder that isn't on the backup gets none.
    QFile partial(QDir(project.rawsIn(*project.backupPath)).filePath(first->folderName() + QStringLiteral("/.kv-partial-TEST.CR3")));
    // NewOnly makes open() fail if the file is already there, so an existing one is not
    // overwritten.
    if (partial.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        partial.write("x");
}

void OffDateRun::listShootFolders() const
{
    // Slashes give the level: "/r/OffDateTest" has 2, so depth is 4 and matches
    // "/r/OffDateTest/A/B", two levels below the project. cleanPath() keeps a trailing or doubled
    // slash from shifting the count.
    const int depth = QDir::cleanPath(m_project.folder).count(u'/') + 2;
    const auto walk = [this](const std::function<void(const QFileInfo &entry)> &each) {
        QDirIterator entries(m_project.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            each(QFileInfo(entries.next()));
    };
    walk([this, depth](const QFileInfo &entry) {
        if (QDir::cleanPath(entry.filePath()).count(u'/') == depth)
            Autotest::print(QStringLiteral("  folder: ") + relativeTo(m_project.folder, entry.filePath()));
    });
    // A second walk, so that the photos, taken from every level, follow after all the folder
    // lines.
    walk([this](const QFileInfo &entry) {
        const QString kind = entry.suffix().toUpper();
        if (kind == u"CR3" || kind == u"NEF")
            Autotest::print(QStringLiteral("  photo: ") + relativeTo(m_project.folder, entry.filePath()));
    });
}
