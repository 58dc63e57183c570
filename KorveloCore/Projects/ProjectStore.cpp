#include "KorveloCore/Projects/ProjectStore.h"

#include "KorveloCore/Photos/SelectsFolders.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QDate>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <variant>
#include <vector>

namespace ProjectStore {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds how often the navigator, the ingest windows and the watch reread project files
// on external and network drives.
constexpr auto cacheLife = std::chrono::seconds(5);

// The watch's queue and the main thread read and empty the list at once; each must see
// the old list or the new one whole.
struct Cache
{
    std::mutex mutex;
    std::optional<QList<Project>> projects;
    Clock::time_point at;
    // Counts the changes to the register, so that a list built while one was made is not
    // kept: it could lack the project just added for the next five seconds.
    quint64 generation = 0;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// The cached list while it is fresh, else the generation a rebuilt list must still match.
std::variant<QList<Project>, quint64> freshList()
{
    std::scoped_lock lock(cache().mutex);
    if (cache().projects && Clock::now() - cache().at < cacheLife)
        return *cache().projects;
    return cache().generation;
}

void keep(const QList<Project> &projects, quint64 generation)
{
    std::scoped_lock lock(cache().mutex);
    if (generation != cache().generation)
        return;
    cache().projects = projects;
    cache().at = Clock::now();
}

// After any change to the register, neither this list nor Project::containing() may
// answer from what they knew before it. Called once the change is written: a list another
// thread reads from the register meanwhile was begun before it, so it is never kept.
void forget()
{
    {
        std::scoped_lock lock(cache().mutex);
        cache().projects.reset();
        ++cache().generation;
    }
    Project::forgetLookups();
}

QString keyOf(const Project &project)
{
    return project.home.value_or(project.folder);
}

// One damaged entry must not make the list read as empty: the next add() or remove()
// writes back what was read, and every other project would be forgotten.
QStringList listed()
{
    return Defaults::standard().stringsIn(projectsKey);
}

struct Forgetting
{
    std::mutex mutex;
    std::vector<std::weak_ptr<ProjectForgetting>> parts;
};

Forgetting &forgetting()
{
    static Forgetting instance;
    return instance;
}

// The registered parts still alive; the lock is not held while they run.
std::vector<std::shared_ptr<ProjectForgetting>> liveParts()
{
    std::scoped_lock lock(forgetting().mutex);
    std::vector<std::shared_ptr<ProjectForgetting>> live;
    auto &parts = forgetting().parts;
    for (auto it = parts.begin(); it != parts.end();) {
        if (auto part = it->lock()) {
            live.push_back(std::move(part));
            ++it;
        } else {
            it = parts.erase(it);
        }
    }
    return live;
}

// The application reads these names at launch, so a Selects folder renamed in a project's
// plan is known before that project is listed again.
void noteRenamedSelects(const QList<Project> &projects)
{
    QSet<QString> kept;
    for (const Project &project : projects) {
        if (!project.folderPlan)
            continue;
        const QString name = FolderPlan::safe(project.folderPlan->selectsName, QString());
        if (!name.isEmpty() && name != QStringLiteral("Selects"))
            kept.insert(name);
    }
    Defaults &defaults = Defaults::standard();
    if (kept.isEmpty() && !defaults.contains(renamedSelectsKey))
        return;
    const QSet<QString> names = SelectsFolders::otherNames() | kept;
    SelectsFolders::setOtherNames(names);
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    defaults.setValue(renamedSelectsKey, sorted);
}

QList<Project> loadListed()
{
    QList<Project> projects;
    for (const QString &path : listed()) {
        if (std::optional<Project> project = Project::load(path))
            projects.append(*project);
    }
    std::stable_sort(projects.begin(), projects.end(),
        [](const Project &a, const Project &b) { return a.firstDay > b.firstDay; });
    return projects;
}

void announce()
{
    Notifications::center().post(changed);
}

QDateTime startOfLocalDay(const QDateTime &moment)
{
    return moment.toLocalTime().date().startOfDay();
}

// From the day before the first day through the day after the last, so a shoot that runs
// past midnight or an ingest the morning after still finds its project.
bool isOn(const Project &project, const QDateTime &today)
{
    const QDateTime start = startOfLocalDay(project.firstDay).addDays(-1);
    const QDateTime end = startOfLocalDay(project.lastDay()).addDays(1);
    return start <= today && today <= end;
}

} // namespace

QList<Project> all()
{
    const std::variant<QList<Project>, quint64> fresh = freshList();
    if (const auto *projects = std::get_if<QList<Project>>(&fresh))
        return *projects;
    const QList<Project> projects = loadListed();
    // A backup made for a project, whoever asks for it, waits for the destinations its
    // record names, even when the settings forgot them.
    for (const Project &project : projects)
        project.teachDestinations();
    keep(projects, std::get<quint64>(fresh));
    noteRenamedSelects(projects);
    return projects;
}

void add(const Project &project)
{
    const QString key = keyOf(project);
    if (!listed().contains(key))
        Defaults::standard().setValue(projectsKey, listed() << key);
    setCurrent(project);
    forget();
    announce();
}

void update(const Project &project)
{
    project.save();
    forget();
    announce();
}

void remove(const Project &project)
{
    const QString folder = QDir::cleanPath(project.folder);
    for (const std::shared_ptr<ProjectForgetting> &part : liveParts())
        part->forgetProject(folder);
    QStringList paths = listed();
    paths.removeAll(project.folder);
    Defaults::standard().setValue(projectsKey, paths);
    const std::optional<Project> now = current();
    if (now && now->folder == project.folder)
        setCurrent(std::nullopt);
    forget();
    announce();
}

void addForgetting(const std::shared_ptr<ProjectForgetting> &part)
{
    std::scoped_lock lock(forgetting().mutex);
    forgetting().parts.push_back(part);
}

std::optional<Project> current()
{
    const std::optional<QString> path = Defaults::standard().stringValue(currentKey);
    if (!path)
        return std::nullopt;
    return Project::load(*path);
}

void setCurrent(const std::optional<Project> &project)
{
    if (project)
        Defaults::standard().setValue(currentKey, keyOf(*project));
    else
        Defaults::standard().remove(currentKey);
}

std::optional<Project> onNow()
{
    const QDateTime today = QDate::currentDate().startOfDay();
    QList<Project> on;
    for (const Project &project : all()) {
        if (!project.delivered && isOn(project, today))
            on.append(project);
    }
    if (const std::optional<Project> now = current()) {
        const QString key = keyOf(*now);
        for (const Project &project : on) {
            if (project.folder == key)
                return now->atHome();
        }
    }
    if (on.isEmpty())
        return std::nullopt;
    return on.first();
}

} // namespace ProjectStore
