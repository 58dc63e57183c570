// Batch renames in place: planned first (unique names across the batch, away from files
// that stay), then carried out through hidden temporaries so that names may swap.
#include "KorveloCore/Photos/FileOps.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Photos/FileOps_Names.h"
#include "Platform/Files/ExclusiveRename.h"
#include "Platform/Errors/SystemError.h"

#include <QHash>
#include <QUuid>

#include <cerrno>

namespace FileOps {

namespace {

// What blocks a stem in one batch: names claimed by earlier photos of the batch (in any
// folder) and files that stay where they are.
class Blocking
{
public:
    explicit Blocking(const QList<Photo> &photos, qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i) {
            for (const QString &file : companions(photos.at(i), Pairing::both, true))
                m_moving.insert(file.toLower());
        }
    }

    bool blocks(const QString &stem, const QStringList &suffixes, const QString &folder)
    {
        const QString lowerStem = stem.toLower();
        if (Names::namesPhotoStem(m_claimed, lowerStem))
            return true;
        // A photo-kind file that stays under this stem would be paired with this photo
        // by the scan, hiding one of the two; a sidecar or memo that stays would become
        // this photo's own.
        for (const QString &path : photoStems(folder).value(lowerStem)) {
            if (!m_moving.contains(path))
                return true;
        }
        for (const QString &suffix : suffixes) {
            const QString name = stem + QLatin1Char('.') + suffix;
            if (m_claimed.contains(name.toLower()))
                return true;
            if (Names::existsIn(folder, name) && !m_moving.contains((folder + QLatin1Char('/') + name).toLower()))
                return true;
        }
        return false;
    }

    void claim(const QString &stem, const QStringList &suffixes)
    {
        for (const QString &suffix : suffixes)
            m_claimed.insert((stem + QLatin1Char('.') + suffix).toLower());
    }

private:
    const Names::PhotoStems &photoStems(const QString &folder)
    {
        auto found = m_photoStems.find(folder);
        if (found == m_photoStems.end())
            found = m_photoStems.insert(folder, Names::photoStemsIn(folder));
        return *found;
    }

    QSet<QString> m_moving;  // lower-cased paths of every file of the batch
    QSet<QString> m_claimed; // lower-cased names given to earlier photos
    QHash<QString, Names::PhotoStems> m_photoStems;
};

QList<Move> planOne(const Photo &photo, const QString &newStem, Blocking &blocking)
{
    const QString old = Names::oldStem(photo.url());
    const QString cleaned = Names::cleaned(newStem);
    if (cleaned.isEmpty() || cleaned == old || Names::keepsItsNames(photo.url()))
        return {};
    const QStringList files = companions(photo, Pairing::both, true);
    const QStringList suffixes = Names::suffixes(files, old);
    const QString folder = FileName::folder(photo.url());
    QString stem = cleaned;
    for (qint64 n = 0; blocking.blocks(stem, suffixes, folder); ++n)
        stem = cleaned + QLatin1Char('-') + letters(n);
    blocking.claim(stem, suffixes);

    QList<Move> moves;
    for (qsizetype i = 0; i < files.size(); ++i)
        moves.append(Move{files.at(i), folder + QLatin1Char('/') + stem + QLatin1Char('.') + suffixes.at(i)});
    return moves;
}

QString temporaryFor(const QString &source)
{
    return FileName::folder(source) + QStringLiteral("/.kv-rename-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
           + QLatin1Char('-') + FileName::name(source);
}

// Renames done so far, undone last first. The way back never replaces a file either: a
// name someone took meanwhile keeps its file, and ours stays under its temporary.
class Done
{
public:
    void add(const QString &from, const QString &to) { m_steps.append(Move{from, to}); }

    void undo() noexcept
    {
        for (auto step = m_steps.crbegin(); step != m_steps.crend(); ++step)
            ExclusiveRename::rename(step->to, step->from);
    }

private:
    QList<Move> m_steps;
};

} // namespace

QList<QList<Move>> renamePlan(const QList<Photo> &photos, const QStringList &newStems)
{
    const qsizetype count = std::min(photos.size(), newStems.size());
    Blocking blocking(photos, count);
    QList<QList<Move>> plan;
    for (qsizetype i = 0; i < count; ++i)
        plan.append(planOne(photos.at(i), newStems.at(i), blocking));
    return plan;
}

void rename(const QList<QList<Move>> &plan)
{
    QList<Move> moves;
    for (const QList<Move> &entry : plan)
        moves += entry;
    if (moves.isEmpty())
        return;

    QStringList temporaries;
    for (const Move &move : std::as_const(moves))
        temporaries.append(temporaryFor(move.from));

    Done done;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (const int error = ExclusiveRename::rename(moves.at(i).from, temporaries.at(i))) {
            done.undo();
            throw Failure::failed(moves.at(i).from, SystemError::describe(error));
        }
        done.add(moves.at(i).from, temporaries.at(i));
    }
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (const int error = ExclusiveRename::rename(temporaries.at(i), moves.at(i).to)) {
            done.undo();
            throw error == EEXIST ? Failure::exists(moves.at(i).to)
                                  : Failure::failed(moves.at(i).to, SystemError::describe(error));
        }
        done.add(temporaries.at(i), moves.at(i).to);
    }
}

} // namespace FileOps
