/*
 * Plays an editor and Lightroom changing the project's files outside the app, then times how long
 * the backup takes to match. changeOutside picks both files before it writes either, waits until
 * each has an identical copy on the backup, then prints the status and runs the audit. It relies
 * on m_opened, the batch folder set by openDayOne. Either file may be missing, and the run then
 * goes on with the other.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include "KorveloCore/Selects/ProjectSelects.h"
#include "KorveloCore/Support/FolderPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace std::chrono_literals;

namespace {

constexpr qint64 editBytes = 30'000'000;
constexpr std::chrono::milliseconds oneMinute = 60s;

// The TIFF an editor saves beside the first RAW file of the Selects folder; none without one.
std::optional<QString> editFile(const QString &selects)
{
    for (const QFileInfo &entry : QDir(selects).entryInfoList(QDir::Files, QDir::Name)) {
        // Upper-casing lets nef and NEF match alike. Only the last suffix is replaced below, so
        // DSC_1.edit.NEF gives DSC_1.edit.tif.
        const QString extension = entry.suffix().toUpper();
        if (extension == QLatin1String("NEF") || extension == QLatin1String("CR3"))
            return entry.dir().filePath(entry.completeBaseName() + QStringLiteral(".tif"));
    }
    return std::nullopt;
}

// The first sidecar of the project outside its Selects folders, as Lightroom rewrites one.
std::optional<QString> sidecarToChange(const QString &project)
{
    QStringList found;
    QDirIterator walk(project, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString relative = QDir(project).relativeFilePath(path);
        // Selects is looked for in the whole relative path, file name included, and case matters
        // there, unlike for the extension.
        if (relative.toLower().endsWith(QStringLiteral(".xmp")) && !relative.contains(QStringLiteral("Selects")))
            found.append(path);
    }
    // The directory walk promises no order, so sorting makes the choice repeatable.
    found.sort();
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void writeEdit(const QString &path)
{
    // QSaveFile replaces the target only on commit, so the path never holds half an edit; after a
    // failed or short write it stays as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(QByteArray(editBytes, 7)) == editBytes)
        file.commit();
}

void rewriteSidecar(const QString &path)
{
    QFile read(path);
    if (!read.open(QIODevice::ReadOnly))
        return;
    // A sidecar that isn't UTF-8 text is left alone: rewriting it would mangle it.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(read.readAll());
    if (decode.hasError())
        return;
    QSaveFile file(path);
    // The added line makes the file differ from the text just read, so a copy backed up earlier
    // can't pass for the new one.
    const QByteArray changed = (text + QStringLiteral("\n<!-- changed in Lightroom -->")).toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(changed) == changed.size())
        file.commit();
}

} // namespace

QString SelectsRehearsal::relative(const QString &path) const
{
    return QDir(m_project.folder).relativeFilePath(path);
}

void SelectsRehearsal::changeOutside()
{
    const std::optional<QString> edit = editFile(QDir(m_opened).filePath(QStringLiteral("Selects")));
    const std::optional<QString> sidecar = sidecarToChange(m_project.folder);
    if (edit)
        writeEdit(*edit);
    if (sidecar)
        rewriteSidecar(*sidecar);
    Autotest::print(QStringLiteral("made outside the app: ") + (edit ? relative(*edit) : QStringLiteral("-"))
                    + QStringLiteral(", changed ") + (sidecar ? relative(*sidecar) : QStringLiteral("-")));

    QStringList changed;
    for (const std::optional<QString> &file : {edit, sidecar})
        if (file)
            changed.append(*file);
    const QString raws = m_project.raws();
    const std::optional<QString> backupRaws = ProjectSelects::backupRaws(m_project);
    // Holds copies of what it needs, since it is still used after changeOutside returns. With
    // nothing changed, all_of over an empty list is true; without a backup folder or a counterpart
    // path there, a changed file keeps it false.
    const auto mirrored = [changed, raws, backupRaws] {
        return std::all_of(changed.cbegin(), changed.cend(), [&](const QString &file) {
            const std::optional<QString> copy = backupRaws ? FolderPaths::rebased(file, raws, *backupRaws) : std::nullopt;
            return copy && sameContents(file, *copy);
        });
    };
    // Taken after the writes, so the printed time leaves out making the files.
    const Autotest::Clock::time_point made = Autotest::Clock::now();
    waitFor(QStringLiteral("the outside changes on the backup"), mirrored,
            [this, made] {
                Autotest::print(QString::asprintf("  on the backup after %.1f s",
                                                  std::chrono::duration<double>(Autotest::Clock::now() - made).count()));
                status(QStringLiteral("after the outside changes"));
                audit();
            },
            std::min(standardLimit(), oneMinute));
}
