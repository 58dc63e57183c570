// Copying and moving a photo's files into a folder, written as steps with their undo:
// every file first reaches the folder (under a hidden temporary where it is to replace a
// file), and only when all have arrived are replaced files set aside and the new ones
// swapped in. A failure at any step puts everything back as it was.
#include "KorveloCore/Photos/FileOps.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Photos/FileOpsFaults.h"
#include "KorveloCore/Photos/FileOps_Names.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Files/Trash.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

namespace {

QString hiddenBeside(const QString &path, const QString &lead)
{
    return FileName::folder(path) + QLatin1Char('/') + lead + QUuid::createUuid().toString(QUuid::WithoutBraces)
           + QLatin1Char('-') + FileName::name(path);
}

bool occupied(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

Failure renameFailure(const QString &file, const QString &target, int error)
{
    return error == EEXIST ? Failure::exists(target) : Failure::failed(file, SystemError::describe(error));
}

// Files that reached the folder in this call, each with the way back.
class Arrivals
{
public:
    explicit Arrivals(bool renaming)
        : m_renaming(renaming)
    {
    }

    // Renames or copies `file` to `arrival`, which must be free: `target` itself, or a
    // hidden temporary that later replaces it. Failures name `target`, the file the user
    // knows. Throws.
    void bring(const QString &file, const QString &arrival, const QString &target)
    {
        if (m_renaming) {
            if (const int error = ExclusiveRename::rename(file, arrival))
                throw renameFailure(file, target, error);
        } else {
            try {
                VerifiedCopy::copy(file, {arrival});
            } catch (const VerifiedCopy::Failure &failure) {
                if (failure.url() != arrival)
                    throw;
                throw failure.about(target);
            }
        }
        m_steps.append(Move{file, arrival});
    }

    // Best effort: a step that can't be undone leaves its file under the new name.
    void undo() noexcept
    {
        for (auto step = m_steps.crbegin(); step != m_steps.crend(); ++step) {
            if (m_renaming)
                ExclusiveRename::rename(step->to, step->from);
            else
                ::unlink(QFile::encodeName(step->to).constData());
        }
        m_steps.clear();
    }

private:
    bool m_renaming;
    QList<Move> m_steps;
};

// A file that was in the way of a new one: in the Trash, or (on a volume without one)
// under a hidden name until everything is in place.
struct Displaced
{
    QString original;
    QString now;
    bool inTrash = false;

    void putBack() const noexcept
    {
        if (inTrash)
            Trash::restore(now, original);
        else
            ExclusiveRename::rename(now, original);
    }
};

Displaced setAside(const QString &target)
{
    try {
        return Displaced{target, Trash::moveToTrash(target), true};
    } catch (const Trash::Failure &failure) {
        if (!failure.isNoTrash())
            throw;
    }
    const QString aside = hiddenBeside(target, QStringLiteral(".kv-replaced-"));
    if (const int error = ExclusiveRename::rename(target, aside))
        throw Failure::failed(target, SystemError::describe(error));
    return Displaced{target, aside, false};
}

// Moves a new file in under the name of the file just set aside.
int swapIn(const QString &temporary, const QString &target)
{
    if (const FileOpsFaults::Hooks *hooks = FileOpsFaults::Scope::current(); hooks && hooks->swapRename) {
        if (const int injected = hooks->swapRename(target))
            return injected;
    }
    return ExclusiveRename::rename(temporary, target);
}

// New files waiting under temporaries beside the files they replace.
class Swaps
{
public:
    void add(const QString &temporary, const QString &target) { m_pending.append(Move{temporary, target}); }

    // Sets each old file aside and moves its replacement in; on failure puts every file
    // of this step back and throws.
    void run()
    {
        try {
            for (const Move &swap : std::as_const(m_pending)) {
                const Displaced displaced = setAside(swap.to);
                if (const int error = swapIn(swap.from, swap.to)) {
                    displaced.putBack();
                    throw renameFailure(swap.to, swap.to, error);
                }
                m_done.append({swap, displaced});
            }
        } catch (...) {
            undo();
            throw;
        }
    }

    // The replaced files that waited under hidden names are no longer needed.
    void finish() noexcept
    {
        for (const auto &[swap, displaced] : std::as_const(m_done)) {
            if (!displaced.inTrash)
                ::unlink(QFile::encodeName(displaced.now).constData());
        }
    }

private:
    void undo() noexcept
    {
        for (auto done = m_done.crbegin(); done != m_done.crend(); ++done) {
            ExclusiveRename::rename(done->first.to, done->first.from);
            done->second.putBack();
        }
        m_done.clear();
    }

    QList<Move> m_pending;
    QList<std::pair<Move, Displaced>> m_done;
};

// To the Trash, or removed where the volume has none.
void discard(const QString &path)
{
    try {
        Trash::moveToTrash(path);
    } catch (const Trash::Failure &failure) {
        if (!failure.isNoTrash())
            throw;
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            throw Failure::failed(path, SystemError::describe(errno));
    }
}

QString chosenStem(const Photo &photo, const std::optional<QString> &stem)
{
    const QString old = Names::oldStem(photo.url());
    const QString cleaned = Names::cleaned(stem && !Names::keepsItsNames(photo.url()) ? *stem : old);
    return cleaned.isEmpty() ? old : cleaned;
}

bool onSameVolume(const QString &file, const QString &folder)
{
    return volume(file) == volume(folder);
}

// The photo's main file: the RAW, or its JPEG when only JPEGs were taken.
QString mainFile(const Photo &photo, const QString &folder, const QString &stem, Pairing pairing)
{
    const QString &source = photo.isRAW() && pairing == Pairing::jpegOnly && photo.companionJPEG() ? *photo.companionJPEG()
                                                                                                  : photo.url();
    const QString extension = FileName::extension(source);
    return folder + QLatin1Char('/') + stem + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
}

} // namespace

QString copy(const Photo &photo, const QString &folder, const std::optional<QString> &stem, const CopyOptions &options,
             QSet<QString> &taken)
{
    return copyReporting(photo, folder, stem, options, taken).main;
}

Copied copyReporting(const Photo &photo, const QString &folder, const std::optional<QString> &stem,
                     const CopyOptions &options, QSet<QString> &taken)
{
    const QStringList files = companions(photo, options.pairing, options.copyWAV);
    const QStringList suffixes = Names::suffixes(files, Names::oldStem(photo.url()));
    QString newStem = chosenStem(photo, stem);
    if (!options.overwrite)
        newStem = freeStem(newStem, suffixes, folder, taken);
    QStringList targets;
    for (const QString &suffix : suffixes) {
        const QString name = newStem + QLatin1Char('.') + suffix;
        taken.insert(name.toLower());
        targets.append(folder + QLatin1Char('/') + name);
    }

    if (const int error = DurableFolders::make(folder))
        throw Failure::failed(folder, SystemError::describe(error));

    const bool sameVolume = onSameVolume(files.first(), folder);
    Arrivals arrivals(options.move && sameVolume);
    Swaps swaps;
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files.at(i) == targets.at(i))
                continue;
            // A file to be replaced stays untouched until its replacement has arrived.
            if (options.overwrite && occupied(targets.at(i)) && !files.contains(targets.at(i))) {
                const QString temporary = hiddenBeside(targets.at(i), QStringLiteral(".kv-overwrite-"));
                arrivals.bring(files.at(i), temporary, targets.at(i));
                swaps.add(temporary, targets.at(i));
            } else {
                arrivals.bring(files.at(i), targets.at(i), targets.at(i));
            }
        }
        swaps.run();
    } catch (...) {
        arrivals.undo();
        throw;
    }
    swaps.finish();

    if (options.move && !sameVolume) {
        for (const QString &file : files) {
            if (!targets.contains(file))
                discard(file);
        }
    }
    Copied copied{mainFile(photo, folder, newStem, options.pairing), {}};
    for (qsizetype i = 0; i < files.size(); ++i)
        copied.files.append({files.at(i), targets.at(i)});
    return copied;
}

} // namespace FileOps
