/*
 * Closes the run by comparing the project's visible files with their backup copies. audit takes
 * pictures if asked, prints and clears the backup log, reopens the batch, and then compares;
 * whatever comes out, it goes on to end. The walk covers the project folder only, so a file that
 * exists just on the backup is not reported. A single different or missing file turns the summary
 * from a printed line into a finding.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include "Korvelo/BackupActivity/BackupLog.h"
#include "Korvelo/BackupActivity/BackupLogView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetStatus.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int listedPaths = 5;

std::optional<QString> hashOf(const QString &path)
{
    // A failed read becomes "no hash", so one unreadable file is reported as different and does
    // not break off the audit.
    try {
        return VerifiedCopy::hashFromDisk(path);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Hidden files and everything in hidden folders are the program's own, not the shoot's.
bool hidden(const QString &relative)
{
    // Each piece of the path is tested, so "RAWS/.cache/a.jpg" is hidden through its folder. The
    // path has to be relative, or a dot folder above the project would hide everything.
    const QStringList pieces = relative.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(pieces.cbegin(), pieces.cend(), [](const QString &piece) { return piece.startsWith(u'.'); });
}

} // namespace

SelectsRehearsal::Comparison SelectsRehearsal::compare(const QString &folder, const QString &backup)
{
    QStringList paths;
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(QDir(folder).relativeFilePath(walk.next()));
    // Sorted so that the few paths named in the summary are the same from run to run.
    paths.sort();

    Comparison comparison;
    for (const QString &path : paths) {
        const QFileInfo file(QDir(folder).filePath(path));
        // isFile follows a link to its target, so links need a test of their own.
        if (hidden(path) || !file.isFile() || file.isSymLink())
            continue;
        // Counted before the backup is looked at, so these are the project's files whether or not
        // they have a copy. "RAWS/a.NEF" counts under "RAWS"; a file at the top gets an empty key,
        // where path() would give ".".
        ++comparison.perFolder[path.contains(u'/') ? QFileInfo(path).path() : QString()];
        const QString copy = QDir(backup).filePath(path);
        if (!QFileInfo::exists(copy)) {
            comparison.missing.append(path);
            continue;
        }
        const std::optional<QString> original = hashOf(file.filePath());
        const std::optional<QString> backedUp = hashOf(copy);
        // Both hashes must be there: two empty optionals are equal, so without this test two
        // unreadable files would count as identical.
        if (original && backedUp && *original == *backedUp)
            ++comparison.identical;
        else
            comparison.different.append(path);
    }
    return comparison;
}

// The counts are complete and only the lists are cut: with 12 different files it says 12 and names
// five. The minimum is needed because first() must not be asked for more than the list holds.
QString SelectsRehearsal::summary(const Comparison &comparison)
{
    return QStringLiteral("backup: %1 identical, %2 different ").arg(comparison.identical).arg(comparison.different.size())
           + Autotest::printedList(comparison.different.first(std::min<qsizetype>(listedPaths, comparison.different.size())))
           + QStringLiteral(", %1 missing ").arg(comparison.missing.size())
           + Autotest::printedList(comparison.missing.first(std::min<qsizetype>(listedPaths, comparison.missing.size())));
}

void SelectsRehearsal::audit()
{
    // The pictures come first, because one of them shows the backup log, whose entries are removed
    // below.
    if (qEnvironmentVariableIsSet("SNAPSHOT_DIR"))
        snapshotEnd();
    // One standardised key serves both the reading and the removal, so the entries cleared are the
    // ones printed.
    const QString key = Project::standardised(m_project.folder);
    QStringList entries;
    for (const BackupLog::Entry &entry : BackupLog::read(key))
        entries.append((entry.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + entry.what + u' ' + QString::number(entry.count));
    Autotest::print(QStringLiteral("log: ") + entries.join(QStringLiteral(" | ")));
    BackupLog::remove(key);
    reportReopenedBatch();

    const Comparison comparison = compare(m_project.folder, *m_project.backupPath);
    Autotest::print(QStringLiteral("folders:"));
    for (const auto &[folder, count] : comparison.perFolder.asKeyValueRange())
        Autotest::print(QStringLiteral("  ") + folder + QStringLiteral(": %1 files").arg(count));
    if (comparison.different.isEmpty() && comparison.missing.isEmpty())
        Autotest::print(summary(comparison));
    else
        m_test.finding(summary(comparison));
    end();
}

void SelectsRehearsal::snapshotEnd()
{
    // Brought up to date first, so the picture doesn't show an older status.
    m_test.main.sheetStatus().updateStatus();
    m_test.snapshot(QDir(qEnvironmentVariable("SNAPSHOT_DIR")).filePath(QStringLiteral("contact-sheet.png")), false);
    BackupLogView log({m_project}, m_project);
    snapshotWidget(log, QSize(560, 420), QStringLiteral("backup-log.png"));
}

void SelectsRehearsal::reportReopenedBatch()
{
    const std::shared_ptr<Library> &sheet = m_test.main.library();
    // No sheet is open, so there are no folders to reopen and no line is printed.
    if (!sheet)
        return;
    // A second library is made on the same folders, so the open sheet keeps its own photos and
    // both counts can be printed side by side.
    const std::shared_ptr<Library> reopened = Library::make(sheet->folders(), true);
    const QList<Photo> &photos = reopened->photos();
    const bool fromSelects =
        std::any_of(photos.cbegin(), photos.cend(), [](const Photo &photo) { return SelectsFolders::isInSelects(photo.url()); });
    Autotest::print(QStringLiteral("batch reopened with subfolders: %1 photos (was %2), any from Selects: ")
                        .arg(photos.size())
                        .arg(sheet->photos().size())
                    + (fromSelects ? QStringLiteral("true") : QStringLiteral("false")));
}
