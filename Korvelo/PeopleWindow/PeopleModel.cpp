/*
 * Holds the people grouped for one project and works out which of them to show under the current
 * scope, search and singles setting. The list comes from the scanner: its notification leads to
 * reload(), which replaces the whole list and emits changed(). The setters store one value each
 * and emit changed() when it really differs, so setting the same value again causes no redraw.
 * shown(), count() and singles() are computed from the list at each call, with inScope() deciding
 * which photos count, so there are no derived results to keep in step.
 */
#include "Korvelo/PeopleWindow/PeopleModel.h"

#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "Platform/Desktop/Notifications.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The folder's scope: its path relative to the project folder, labelled with its last two
// folder names; a folder outside the project (or the project folder) counts as the whole.
PeopleModel::Scope folderScope(const Project &project, const QString &folder, bool recursive)
{
    // For "RAWS/Day 1/Cam A" with subfolders the prefix is "RAWS/Day 1/Cam A/" and the label
    // starts with "Day 1 › Cam A". Without subfolders the prefix becomes "=RAWS/Day 1/Cam A/". For
    // the project folder itself the prefix is empty, or just "=" without subfolders.
    const QString relative = FaceStore(project.folder).relative(folder);
    PeopleModel::Scope scope;
    if (relative.isEmpty() || relative == Project::standardised(folder)) {
        scope.label = QFileInfo(Project::standardised(folder)).fileName();
    } else {
        const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        scope.label = parts.mid(std::max<qsizetype>(0, parts.size() - 2)).join(QStringLiteral(" \u203A "));
        scope.prefix = relative + QLatin1Char('/');
    }
    if (recursive)
        scope.label += QStringLiteral(" and subfolders");
    else
        scope.prefix.prepend(QLatin1Char('='));
    return scope;
}

} // namespace

PeopleModel::PeopleModel(const Project &project, const std::optional<QString> &folder, bool recursive,
                         PeopleScanner &scanner, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_scanner(scanner)
    , m_key(PeopleScanner::folderKey(project))
    , m_loose(!Project::load(project.folder))
{
    if (folder) {
        m_folderScope = folderScope(project, *folder, recursive);
        m_scope = m_folderScope->prefix;
    }
    // Delivery is on the main thread because reload() changes the list the window reads and emits
    // changed() directly.
    m_observer = Notifications::center().observe(
        PeopleScanner::changed, this, [this](const Notification &) { reload(); }, Notifications::Delivery::MainThread);
    // People the scanner already holds are taken over at once, before a scan is asked for.
    reload();
    if (!folder) {
        if (!m_scanner.hasPeople(m_key))
            m_scanner.scan(project);
    } else {
        // The scanner drops it while the project is being scanned already.
        m_scanner.scan(project, files(*folder, recursive, project));
    }
}

PeopleModel::~PeopleModel()
{
    // The callback holds a plain pointer to this model, so its registration must end with the
    // model.
    Notifications::center().removeObserver(m_observer);
}

void PeopleModel::reload()
{
    // The ids in m_editing and m_mergeAsk are kept even if the new list no longer has them, so
    // code using them must cope with person() finding nobody. Head pictures are kept too, as they
    // are stored by face and not by person.
    m_people = m_scanner.people(m_key);
    announce();
}

void PeopleModel::announce()
{
    emit changed();
}

std::optional<std::pair<int, int>> PeopleModel::progress() const
{
    // A finished job can still be listed by the scanner, so its presence alone doesn't mean a scan
    // is running.
    const std::optional<PeopleScanner::Job> job = m_scanner.job(m_key);
    if (!job || job->finished)
        return std::nullopt;
    return std::pair(job->done, job->total);
}

bool PeopleModel::isScanning() const
{
    return m_scanner.isRunning(m_key);
}

QStringList PeopleModel::files(const QString &folder, bool recursive, const Project &project)
{
    // The closing slash keeps "Day 1" from also matching "Day 10". Both sides are standardised for
    // the comparison, but the photo is returned as PeopleScanner::photos() gave it.
    const QString prefix = Project::standardised(folder) + QLatin1Char('/');
    QStringList files;
    for (const QString &photo : PeopleScanner::photos(project)) {
        const QString path = Project::standardised(photo);
        const bool inFolder = recursive ? path.startsWith(prefix)
                                        : QFileInfo(path).path() + QLatin1Char('/') == prefix;
        if (inFolder)
            files.append(photo);
    }
    return files;
}

QList<PeopleModel::Scope> PeopleModel::scopes() const
{
    QList<Scope> scopes{{m_loose ? QStringLiteral("Whole folder") : QStringLiteral("Whole event"), QString()}};
    if (m_project.dayFolders && m_project.days > 1) {
        // With the RAW files in "RAWS" the days get the prefixes "RAWS/Day 1/", "RAWS/Day 2/" and
        // so on. If the RAW folder is the project folder, they are "Day 1/", "Day 2/".
        const QString raws = FaceStore(m_project.folder).relative(m_project.raws());
        // The RAW folder may be the project folder itself, whose relative path is empty.
        const QString base = raws.isEmpty() || raws == Project::standardised(m_project.raws()) ? QString()
                                                                                               : raws + QLatin1Char('/');
        for (qint64 day = 1; day <= m_project.days; ++day)
            scopes.append({QStringLiteral("Day %1").arg(day), base + QStringLiteral("Day %1/").arg(day)});
    }
    // An empty prefix is the whole project, which is listed already, and a folder that equals a
    // day isn't listed twice. "=RAWS/Day 1/" differs from "RAWS/Day 1/", so a day opened without
    // its subfolders does get its own entry, at the front.
    if (m_folderScope && !m_folderScope->prefix.isEmpty()
        && std::none_of(scopes.cbegin(), scopes.cend(),
                        [this](const Scope &scope) { return scope.prefix == m_folderScope->prefix; }))
        scopes.prepend(*m_folderScope);
    return scopes;
}

void PeopleModel::setScope(const QString &scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    announce();
}

QString PeopleModel::scopeFolder() const
{
    // Both "" and "=" leave nothing here and lead to the RAW folder. For other scopes cleanPath()
    // removes the closing slash of the prefix.
    const QString rest = m_scope.startsWith(QLatin1Char('=')) ? m_scope.mid(1) : m_scope;
    if (rest.isEmpty())
        return m_project.raws();
    return QDir::cleanPath(m_project.folder + QLatin1Char('/') + rest);
}

bool PeopleModel::inScope(const QString &relativePath) const
{
    // The photo's own folder must equal the scope's exactly. "=RAWS/Day 1/" takes "RAWS/Day
    // 1/a.jpg" but not "RAWS/Day 1/Cam A/a.jpg". A path without a slash has an empty folder and so
    // matches "=".
    if (m_scope.startsWith(QLatin1Char('='))) {
        QString folder = m_scope.mid(1);
        folder.chop(folder.endsWith(QLatin1Char('/')) ? 1 : 0);
        const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
        return (slash < 0 ? QString() : relativePath.left(slash)) == folder;
    }
    return m_scope.isEmpty() || relativePath.startsWith(m_scope);
}

void PeopleModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    announce();
}

void PeopleModel::setShowSingles(bool show)
{
    if (show == m_showSingles)
        return;
    m_showSingles = show;
    announce();
}

int PeopleModel::count(const PeopleGrouper::Person &person) const
{
    // photos() is a set, so a photo counts once however many of the person's faces it holds.
    const QSet<QString> photos = person.photos();
    return int(std::count_if(photos.cbegin(), photos.cend(), [this](const QString &photo) { return inScope(photo); }));
}

QList<PeopleGrouper::Person> PeopleModel::shown() const
{
    QList<std::pair<int, PeopleGrouper::Person>> kept;
    for (const PeopleGrouper::Person &person : m_people) {
        const int photos = count(person);
        // Someone without a photo in scope is left out under either setting. Someone with exactly
        // one needs m_showSingles.
        if (photos <= (m_showSingles ? 0 : 1))
            continue;
        // An unnamed person is searched as an empty name, so any search text hides them.
        if (!m_search.isEmpty() && !person.name.value_or(QString()).contains(m_search, Qt::CaseInsensitive))
            continue;
        kept.append({photos, person});
    }
    // Most photos in scope come first. The id settles ties, so people with equal counts don't swap
    // places between calls.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second.id < b.second.id;
    });
    QList<PeopleGrouper::Person> shown;
    for (const auto &[photos, person] : kept)
        shown.append(person);
    return shown;
}

int PeopleModel::singles() const
{
    // Counted within the scope, but regardless of the search and of whether singles are shown.
    return int(std::count_if(m_people.cbegin(), m_people.cend(),
                             [this](const PeopleGrouper::Person &person) { return count(person) == 1; }));
}

int PeopleModel::named() const
{
    // Groups sharing a name count once, and neither scope nor search matters here. This is the
    // number the export question gives.
    QSet<QString> names;
    for (const PeopleGrouper::Person &person : m_people)
        if (person.name)
            names.insert(*person.name);
    return int(names.size());
}

void PeopleModel::setEditing(const std::optional<QString> &id)
{
    if (id == m_editing)
        return;
    m_editing = id;
    announce();
}

void PeopleModel::setMergeAsk(const std::optional<std::pair<QString, QString>> &ask)
{
    if (ask == m_mergeAsk)
        return;
    m_mergeAsk = ask;
    announce();
}

std::optional<PeopleGrouper::Person> PeopleModel::person(const QString &id) const
{
    // The result is a copy, so it stays valid when reload() replaces the list.
    const auto found = std::find_if(m_people.cbegin(), m_people.cend(),
                                    [&id](const PeopleGrouper::Person &person) { return person.id == id; });
    return found == m_people.cend() ? std::nullopt : std::optional(*found);
}
