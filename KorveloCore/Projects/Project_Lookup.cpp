#include "KorveloCore/Projects/Project.h"

#include <QHash>

#include <mutex>

// The process-wide answers of containing(), a project or the word that there is none,
// by standardised path. The mutex guards single reads and writes of the map only, never
// the walk on disk: two threads may walk for one path at once, and the later store wins.

namespace {

struct LookupCache
{
    std::mutex mutex;
    QHash<QString, std::optional<Project>> answers;
};

LookupCache &cache()
{
    static LookupCache shared;
    return shared;
}

std::optional<std::optional<Project>> cachedAnswer(const QString &path)
{
    std::scoped_lock lock(cache().mutex);
    const auto found = cache().answers.constFind(path);
    if (found == cache().answers.cend())
        return std::nullopt;
    return *found;
}

// Every level walked has the same answer as the path it was walked for, so each is kept:
// the next photo of the same folder then reads only its own level.
void store(const QStringList &walked, const std::optional<Project> &answer)
{
    std::scoped_lock lock(cache().mutex);
    for (const QString &path : walked)
        cache().answers.insert(path, answer);
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

std::optional<Project> Project::containing(const QString &path)
{
    const QString key = standardised(path);
    if (std::optional<std::optional<Project>> known = cachedAnswer(key))
        return *known;
    QStringList walked;
    std::optional<Project> answer;
    // The root folder "/" is never tried.
    for (QString level = key; level != QStringLiteral("/"); level = parentOf(level)) {
        if (!walked.isEmpty()) {
            if (std::optional<std::optional<Project>> known = cachedAnswer(level)) {
                answer = *known;
                break;
            }
        }
        walked.append(level);
        answer = load(level);
        if (answer)
            break;
    }
    store(walked, answer);
    return answer;
}

void Project::forgetLookups()
{
    QHash<QString, std::optional<Project>> emptied;
    {
        std::scoped_lock lock(cache().mutex);
        emptied.swap(cache().answers);
    }
}
