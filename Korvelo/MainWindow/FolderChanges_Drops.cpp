// Files dragged from another program onto the sheet: copied (verified) into the sheet's
// first folder, each name clash settled by the user, nothing ever replaced silently.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/BackupActivity/BackupFollowUp.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Files/Trash.h"

#include <QMainWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// One planned copy; `replace` sends the file already at `destination` to the Trash once
// the copy is safely beside it.
struct DropCopy
{
    QString source;
    QString destination;
    bool replace = false;
};

// The same file by name and bytes: equal sizes alone would take another frame of an
// uncompressed RAW for the one already there.
bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray left = first.read(chunk);
        if (left.isEmpty() || left != second.read(chunk))
            return false;
    }
    return true;
}

// `name` made free in `folder` and among the names given in this drop (lower-cased).
QString freeName(const QString &name, const QString &folder, const QSet<QString> &taken)
{
    const QFileInfo file(name);
    const QString extension = file.suffix();
    const QString stem = FileOps::freeStem(file.completeBaseName(), {extension}, folder, taken);
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

// The replaced file goes to the Trash only once its successor is verified beside it under
// a hidden name, so a failed copy leaves the old file in place and nothing new.
void replaceWithCopy(const DropCopy &copy)
{
    const QFileInfo destination(copy.destination);
    const QString hidden = destination.path() + QStringLiteral("/.kv-replacing-") + destination.fileName();
    try {
        VerifiedCopy::copy(copy.source, {hidden});
    } catch (const VerifiedCopy::Failure &failure) {
        throw failure.about(copy.destination);
    }
    QString trashed;
    try {
        trashed = Trash::moveToTrash(copy.destination);
    } catch (...) {
        QFile::remove(hidden);
        throw;
    }
    if (const int error = ExclusiveRename::rename(hidden, copy.destination)) {
        QFile::remove(hidden);
        Trash::restore(trashed, copy.destination);
        throw VerifiedCopy::Failure::cantWrite(copy.destination, error);
    }
}

std::optional<QString> runDropCopy(const DropCopy &copy, const ProjectBackup::FailureHandler &tell)
{
    try {
        if (copy.replace)
            replaceWithCopy(copy);
        else
            VerifiedCopy::copy(copy.source, {copy.destination});
        // A file dropped into a project reaches its backup like the project's own; a
        // replaced file's backup copy stays as it was, as the backup never loses a file.
        BackupFollowUp::follow({}, {copy.destination}, false, tell);
        return std::nullopt;
    } catch (const std::exception &error) {
        return QFileInfo(copy.source).fileName() + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
}

} // namespace

bool FolderChanges::dropFiles(const QStringList &dropped)
{
    if (!m_sheet.library() || m_sheet.library()->folders().isEmpty())
        return false;
    const QString folder = m_sheet.library()->folders().first();
    const QString folderName = QFileInfo(folder).fileName();
    QStringList sources;
    for (const QString &file : dropped) {
        const QFileInfo dropping(file);
        // A pipe or a device would never end its copy. A file gone meanwhile stays in, to
        // be reported as not copied.
        if (dropping.exists() && !dropping.isFile())
            continue;
        if (QDir::cleanPath(dropping.absolutePath()) != QDir::cleanPath(folder))
            sources.append(file);
    }

    // Answers kept for the rest of this drop: 0 Skip, 1 Keep Both, 2 Replace.
    enum Answer { skip, keepBoth, replace };
    std::optional<Answer> sameAnswer;
    std::optional<Answer> differentAnswer;
    const auto ask = [&](Alert alert, std::optional<Answer> &kept, const QList<Answer> &meaning) {
        if (kept)
            return *kept;
        if (sources.size() >= 2)
            alert.checkBox = QStringLiteral("Do the same for the rest");
        const int pressed = m_messages.alertRunner() ? m_messages.alertRunner()(alert) : alert.runModal(m_window.window());
        const Answer answer = meaning.value(pressed, skip);
        if (*alert.ticked)
            kept = answer;
        return answer;
    };

    QList<DropCopy> plan;
    QSet<QString> taken;
    int skippedSame = 0;
    int skippedDifferent = 0;
    for (const QString &source : sources) {
        const QString name = QFileInfo(source).fileName();
        const QString destination = folder + QLatin1Char('/') + name;
        Answer answer = keepBoth;
        bool clash = QFileInfo::exists(destination);
        if (clash && sameContents(source, destination)) {
            answer = ask({QStringLiteral("“") + name + QStringLiteral("” is already in ") + folderName,
                          QStringLiteral("It's the same photo (same name and contents)."),
                          {QStringLiteral("Skip"), QStringLiteral("Keep Both")}},
                         sameAnswer, {skip, keepBoth});
            skippedSame += answer == skip;
        } else if (clash) {
            answer = ask({QStringLiteral("A different “") + name + QStringLiteral("” is already in ") + folderName,
                          QStringLiteral("Same name, different contents. Replacing moves the one in ") + folderName
                              + QStringLiteral(" to the Trash."),
                          {QStringLiteral("Keep Both"), QStringLiteral("Replace"), QStringLiteral("Skip")}},
                         differentAnswer, {keepBoth, replace, skip});
            skippedDifferent += answer == skip;
        }
        // Two dropped files of one name (or of names differing in case) must not aim at
        // one destination: the later one takes a free name as Keep Both does.
        clash = clash || taken.contains(name.toLower());
        if (answer == skip)
            continue;
        DropCopy copy{source, destination, answer == replace};
        if (clash && answer == keepBoth)
            copy.destination = folder + QLatin1Char('/') + freeName(name, folder, taken);
        taken.insert(QFileInfo(copy.destination).fileName().toLower());
        plan.append(copy);
    }

    if (plan.isEmpty()) {
        m_messages.showBanner(skippedSame + skippedDifferent == 0
                              ? QStringLiteral("Those files are already in ") + folderName + QLatin1Char('.')
                              : QStringLiteral("Already in ") + folderName + QStringLiteral(": nothing to copy."),
                          false, false);
        return true;
    }

    const ProjectBackup::FailureHandler tell = m_failures.redBanner();
    QList<FileStep> steps;
    QSet<QString> destinations;
    for (const DropCopy &copy : plan) {
        steps.append([copy, tell] { return runDropCopy(copy, tell); });
        destinations.insert(copy.destination);
    }
    const qsizetype count = plan.size();
    runFileTask(QStringLiteral("Copying ") + counted(count, QStringLiteral("file")) + QStringLiteral(" into ") + folderName, steps,
                [this, folder, destinations, count, folderName, skippedSame](const QStringList &failures) {
                    QSet<QString> arrived;
                    for (const QString &destination : destinations)
                        if (QFileInfo::exists(destination))
                            arrived.insert(destination);
                    // Another sheet shown meanwhile must not take the folder's files in.
                    if (m_sheet.library() && m_sheet.library()->folders().contains(folder))
                        updateSheet({}, arrived, destinations);
                    const qsizetype copied = count - failures.size();
                    QString banner = QStringLiteral("Copied ") + counted(copied, QStringLiteral("file")) + QStringLiteral(" into ") + folderName;
                    if (skippedSame > 0)
                        banner += QStringLiteral("; ") + QString::number(skippedSame) + QStringLiteral(" already there");
                    reportBatch(failures,
                                QString::number(copied) + QStringLiteral(" of ") + counted(count, QStringLiteral("file"))
                                    + QStringLiteral(" copied into ") + folderName,
                                banner);
                });
    return true;
}
