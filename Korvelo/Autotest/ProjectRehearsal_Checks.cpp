/*
 * Checks what an ingest left behind, then follows two later changes onto the backup: a star rating
 * and a JPEG written into the project. The steps form a chain of continuations, from the printed
 * project listing through the rating and its sidecar to the JPEG, and the last one hands over to
 * prepareHandIn. Every way through the rating steps has to end in checkLiveRequest, or the second
 * hand-in would not begin. Expected results are printed, and the others are reported as findings.
 */
#include "Korvelo/Autotest/ProjectRehearsal.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "KorveloCore/Selects/Selects.h"
#include "KorveloCore/Support/WholeFile.h"

#include <QDirIterator>
#include <QFile>

namespace {

const QString liveRequest = QStringLiteral("FINALS/Live Requests/01 10.00 Test request/TestEvent_Test-1.jpg");
// Not a real picture: 2048 bytes of value 7 are enough, because the backup copy is only compared
// byte for byte.
const QByteArray liveRequestBytes(2048, 7);

// Every path below `folder`, relative to it, sorted.
QStringList pathsUnder(const QString &folder)
{
    QStringList paths;
    // Dot entries and folders are listed too, so each caller filters for what it needs.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(QDir(folder).relativeFilePath(walk.next()));
    // The iterator promises no order; sorting keeps the printed lines and the choice of the first
    // raw the same from run to run.
    paths.sort();
    return paths;
}

QStringList raws(const QStringList &paths)
{
    QStringList found;
    // The test is case-sensitive: "a.NEF" is taken, "a.nef" is not.
    for (const QString &path : paths)
        if (path.endsWith(QStringLiteral(".NEF")))
            found.append(path);
    return found;
}

// The folders a plan laid out: no hidden entry, nothing with an extension.
QString planFolders(const QStringList &paths)
{
    QStringList folders;
    // The dot is looked for in the whole relative path: "RAWS/01 Keynote" stays, while
    // "RAWS/a.NEF" and a folder such as "01 10.00 Test request" drop out.
    for (const QString &path : paths)
        if (!path.startsWith(u'.') && !path.contains(u'.'))
            folders.append(path);
    return folders.join(QStringLiteral(" | "));
}

} // namespace

void ProjectRehearsal::afterIngest()
{
    snapshotWindow(QStringLiteral("wizard-after.png"));
    const QStringList projectPaths = pathsUnder(m_project.folder);
    // Has to be filled before printPlanFolders runs, which asks for the Selects folder of the
    // first raw.
    m_raws = raws(projectPaths);
    Autotest::print(QStringLiteral("project now: ") + m_raws.join(QStringLiteral(", ")));
    Autotest::print(QStringLiteral("backup NEFs: %1").arg(raws(pathsUnder(*m_project.backupPath)).size()));
    // Read back from the folder instead of taken from m_project, so the tick is checked as it was
    // saved. A project that can't be loaded counts as not ticked.
    const std::optional<Project> saved = Project::load(m_project.folder);
    const QString ticked = QStringLiteral("project ticked ingested: ");
    if (saved && saved->ingested)
        Autotest::print(ticked + QStringLiteral("true"));
    else
        m_test.finding(ticked + QStringLiteral("false"));
    if (m_environment.plan)
        printPlanFolders(projectPaths);
    Autotest::print(QStringLiteral("card states after backup: ") + cardStates().join(QStringLiteral(", ")));

    // Written before the rating check, so the backup of this file can go on while the sheet loads
    // and the stars are followed.
    writeLiveRequest();
    m_test.main.sheetTabs().open({rawRoot()}, false, true, true, false);
    checkRating();
}

void ProjectRehearsal::printPlanFolders(const QStringList &projectPaths) const
{
    Autotest::print(QStringLiteral("plan folders: ") + planFolders(projectPaths));
    Autotest::print(QStringLiteral("backup folders: ") + planFolders(pathsUnder(*m_project.backupPath)));
    if (m_raws.isEmpty())
        return;
    // A photographer-first project that is no wedding hands in three levels down.
    const Selects::Location location{rawRoot(), 3, Selects::PlanIn{*m_environment.plan, m_project.folder}};
    const QString selects = Selects::folder(QDir(m_project.folder).filePath(m_raws.first()), location);
    // The project folder is cut out of the printed path: "/P/x" in project "/P" prints as "/x".
    // The copy is needed because remove changes the string it is called on.
    Autotest::print(QStringLiteral("Copy to Selects for ") + m_raws.first() + QStringLiteral(" → ")
                    + QString(selects).remove(m_project.folder));
}

QString ProjectRehearsal::rawRoot() const
{
    // Without a plan the raws lie in "RAWS"; a plan with a parent puts them in the folder of that
    // name, made safe first; a plan without one uses the project folder itself.
    const QDir project(m_project.folder);
    if (!m_project.folderPlan)
        return project.filePath(QStringLiteral("RAWS"));
    if (const std::optional<QString> &parent = m_project.folderPlan->parent)
        return project.filePath(FolderPlan::safe(*parent));
    return m_project.folder;
}

void ProjectRehearsal::writeLiveRequest()
{
    const QString path = QDir(m_project.folder).filePath(liveRequest);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure just like a file that won't open. Either way the run goes
    // on.
    if (!file.open(QIODevice::WriteOnly) || file.write(liveRequestBytes) != liveRequestBytes.size())
        m_test.finding(QStringLiteral("Live Requests file not written: ") + path);
    // QFile buffers what it writes, so closing here puts the complete file on disk before the
    // watch begins.
    file.close();
    // The watcher mirrors the project's changes onto its backup.
    ProjectWatch::shared().watch(m_project);
}

void ProjectRehearsal::checkRating()
{
    // Nothing copied, nothing to rate: no line, and no wait for a sheet that stays empty.
    if (!QDirIterator(rawRoot(), QDir::Files, QDirIterator::Subdirectories).hasNext()) {
        checkLiveRequest();
        return;
    }
    // The opened tab reads its photos first; a tab that never shows any gives no line.
    pollFor([this] { return m_test.main.library() && !m_test.main.library()->photos().isEmpty(); },
            [this](bool shown) {
                if (!shown) {
                    checkLiveRequest();
                    return;
                }
                const std::shared_ptr<Library> library = m_test.main.library();
                library->update({0}, [](Photo &photo) { photo.setRating(4); });
                checkRatingOnBackup(library->photos().first().sidecar());
            });
}

void ProjectRehearsal::checkRatingOnBackup(const QString &sidecar)
{
    // The sidecar keeps its place below the root: "/P/RAWS/a.xmp" with project "/P" and backup
    // "/B" becomes "/B/RAWS/a.xmp".
    const QString backup = *m_project.backupPath + QString(sidecar).remove(m_project.folder);
    const auto hasStars = [backup] {
        // A read that gives nothing counts as empty text, so the poll simply tries again.
        const QString text = QString::fromUtf8(WholeFile::read(backup).value_or(QByteArray()));
        // XMP may hold a simple property as an attribute or as an element, so both spellings
        // count.
        return text.contains(QStringLiteral("Rating=\"4\"")) || text.contains(QStringLiteral("<xmp:Rating>4"));
    };
    pollFor(hasStars, [this, sidecar](bool held) {
        const QString line = QStringLiteral("backup sidecar for ") + QFileInfo(sidecar).fileName() + QStringLiteral(": ");
        if (held)
            Autotest::print(line + QStringLiteral("has the 4 stars"));
        else
            m_test.finding(line + QStringLiteral("MISSING"));
        checkLiveRequest();
    });
}

void ProjectRehearsal::checkLiveRequest()
{
    const QString backup = QDir(*m_project.backupPath).filePath(liveRequest);
    // All bytes have to match, so a half-written copy doesn't pass, and a read without a value
    // equals nothing.
    pollFor([backup] { return WholeFile::read(backup) == liveRequestBytes; }, [this](bool held) {
        const QString line = QStringLiteral("FINALS JPEG on the backup: ");
        if (held)
            Autotest::print(line + QStringLiteral("yes, identical"));
        else
            m_test.finding(line + QStringLiteral("MISSING"));
        prepareHandIn();
    });
}
