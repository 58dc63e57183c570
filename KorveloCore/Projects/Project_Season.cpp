/*
 * Keeps a season's shoots in step with their folders on disk. changeShoots checks the new list,
 * puts it in the record, refits the season's dates and then renames the folders of each shoot
 * whose name changed. A shoot whose folders cannot be renamed gets its old name back, and the
 * reason is returned as text. Only the record in memory changes here, so keeping it on disk takes
 * a save afterwards. The remaining methods list the shoots by date and build their collection
 * paths.
 */
#include "KorveloCore/Projects/Project.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Files/ExclusiveRename.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 longestShoot = 366;

QDateTime startOfDay(const QDateTime &date)
{
    return QDateTime(date.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
}

// A link whose target is absent still occupies the name, though exists() says false.
bool holdsItem(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Still being written: queued for the backup, or a copy in progress somewhere inside.
bool isInUse(const QString &folder)
{
    if (BackupQueue::shared()->hasPending(folder))
        return true;
    // The Hidden filter is needed because the partial files looked for begin with a dot. Linked
    // folders are not entered.
    QDirIterator inside(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (inside.hasNext()) {
        // next() has to run before fileName(), which describes the entry just stepped to.
        if (inside.next(), inside.fileName().startsWith(QStringLiteral(".kv-partial-")))
            return true;
    }
    return false;
}

// Why a new list of shoots cannot be taken at all, or nothing.
std::optional<QString> refusal(const QList<Project::Shoot> &current, const QList<Project::Shoot> &changed)
{
    // Both lists are checked because changeShoots matches old names to new shoots by id; a
    // repeated id would make one name overwrite another.
    for (const QList<Project::Shoot> *list : {&current, &changed}) {
        QSet<QUuid> ids;
        for (const Project::Shoot &shoot : *list) {
            if (ids.contains(shoot.id))
                return shoot.folderName() + QStringLiteral(" (another shoot has the same identity: nothing was changed)");
            ids.insert(shoot.id);
        }
    }
    for (const Project::Shoot &shoot : changed) {
        if (shoot.days && (*shoot.days < 1 || *shoot.days > longestShoot))
            return shoot.folderName() + QStringLiteral(" (a shoot lasts 1 to %1 days: nothing was changed)").arg(longestShoot);
    }
    return std::nullopt;
}

// Renames the shoot's folder in every parent that has it; on any failure puts back the
// ones already renamed, so the shoot's folders all keep one name. Returns whether all
// moved.
bool moveAll(const QStringList &parents, const QString &from, const QString &to)
{
    QStringList moved;
    for (const QString &parent : parents) {
        if (!holdsItem(parent + u'/' + from))
            continue;
        // Anything but 0 is a failure. The renames that put folders back are tried once and their
        // results ignored.
        if (ExclusiveRename::rename(parent + u'/' + from, parent + u'/' + to) != 0) {
            for (const QString &back : std::as_const(moved))
                ExclusiveRename::rename(back + u'/' + to, back + u'/' + from);
            return false;
        }
        moved.append(parent);
    }
    return true;
}

} // namespace

// Stable, so shoots with equal dates keep their recorded order, which decides the one dayFolder
// meets first.
QList<Project::Shoot> Project::shootsByDate() const
{
    QList<Shoot> ordered = shoots.value_or(QList<Shoot>());
    std::stable_sort(ordered.begin(), ordered.end(), [](const Shoot &a, const Shoot &b) { return a.date < b.date; });
    return ordered;
}

const QStringList &Project::weddingCollections()
{
    static const QStringList names{QStringLiteral("1st Pass"), QStringLiteral("Final Pass"), QStringLiteral("Slideshow"),
        QStringLiteral("Highlights/Promo")};
    return names;
}

// Sets firstDay and days from the shoots' local dates, counting both ends: 4 June to 6 July is 32
// days apart and gives 33. An empty list leaves both as they were.
void Project::fitSeason()
{
    const QList<Shoot> list = shoots.value_or(QList<Shoot>());
    if (list.isEmpty())
        return;
    const auto [earliest, latest] = std::minmax_element(list.begin(), list.end(),
        [](const Shoot &a, const Shoot &b) { return startOfDay(a.date) < startOfDay(b.date); });
    firstDay = startOfDay(earliest->date);
    days = startOfDay(earliest->date).date().daysTo(startOfDay(latest->date).date()) + 1;
}

// Returns a single refusal with nothing changed, or one text for each shoot whose folders kept
// their old name; empty means all went through. Folders of shoots dropped from the list are left
// alone.
QStringList Project::changeShoots(const QList<Shoot> &changed)
{
    const QList<Shoot> current = shoots.value_or(QList<Shoot>());
    if (const std::optional<QString> refused = refusal(current, changed))
        return {*refused};
    // Must be collected before the new list replaces the old one, since folder names are derived
    // from the shoots.
    QHash<QUuid, QString> oldNames;
    for (const Shoot &shoot : current)
        oldNames.insert(shoot.id, shoot.folderName());
    shoots = changed;
    fitSeason();

    // Every place a shoot's folder may be: the raws of all locations, FINALS under the root, and
    // the backup's raws.
    QStringList parents = allRaws();
    parents.append(root() + QStringLiteral("/FINALS"));
    if (backupPath)
        parents.append(rawsIn(*backupPath));

    QStringList problems;
    for (Shoot &shoot : *shoots) {
        const QString newName = shoot.folderName();
        // A shoot with a new id has no old name, so it falls back to newName and is skipped as
        // unchanged.
        const QString oldName = oldNames.value(shoot.id, newName);
        if (oldName == newName)
            continue;
        QStringList holding;
        for (const QString &parent : std::as_const(parents)) {
            if (holdsItem(parent + u'/' + oldName))
                holding.append(parent);
        }
        std::optional<QString> problem;
        // The checks come before any move. The new name must be free in all parents, even those
        // without the old folder, or the shoot's folders could end up mixed with another's.
        if (std::any_of(holding.begin(), holding.end(), [&](const QString &parent) { return isInUse(parent + u'/' + oldName); }))
            problem = oldName + QStringLiteral(" (still being copied or backed up: rename it once that's finished)");
        else if (std::any_of(parents.begin(), parents.end(), [&](const QString &parent) { return holdsItem(parent + u'/' + newName); }))
            problem = oldName + QStringLiteral(" (a folder called ") + newName + QStringLiteral(" is already there)");
        else if (!moveAll(holding, oldName, newName))
            problem = oldName;
        if (!problem)
            continue;
        problems.append(*problem);
        // Record and folders stay in step: the shoot keeps the name its folders have.
        shoot = Shoot::fromFolderName(oldName, shoot.id, shoot).value_or(shoot);
    }
    return problems;
}

// The replacement comes last so that it also covers the date's slashes: "Anna & Tom" on 4 June
// 2024 gives "Anna & Tom 04{slash}06{slash}24".
QString Project::weddingSetName(const Shoot &shoot)
{
    const QString clients = UnicodeText::trimSpaces(shoot.clients);
    QString name = clients.isEmpty() ? QStringLiteral("Clients") : clients;
    if (shoot.kind != QStringLiteral("Wedding"))
        name += u' ' + shoot.kind;
    name += u' ' + DateText::format(shoot.date, QStringLiteral("dd/MM/yy"), "en_GB");
    return name.replace(u'/', QStringLiteral("{slash}"));
}

QStringList Project::weddingCollectionPaths() const
{
    const QList<Shoot> ordered = shootsByDate();
    QStringList paths;
    for (const Shoot &shoot : std::as_const(ordered)) {
        // Taken by value because replace() alters it; the shared list must stay as it is.
        // "Highlights/Promo" becomes "Highlights{slash}Promo", which leaves the one real "/"
        // between set and collection.
        for (QString collection : weddingCollections())
            paths.append(weddingSetName(shoot) + u'/' + collection.replace(u'/', QStringLiteral("{slash}")));
    }
    return paths;
}
