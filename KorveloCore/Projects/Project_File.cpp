#include "KorveloCore/Projects/Project.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Text/TextDecoding.h"

#include <QDir>
#include <QFile>

// Project and link files come from any drive, so nothing is trusted: a file larger than a
// project could be is not read into memory at all.

namespace {

constexpr qint64 largestFile = 4 * 1024 * 1024;

std::optional<QByteArray> readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<Project> readProjectFile(const QString &folder)
{
    const std::optional<QByteArray> bytes = readSmall(folder + u'/' + Project::fileName);
    if (!bytes || !TextDecoding::utf8(*bytes))
        return std::nullopt;
    return Project::fromJson(*bytes);
}

// The home a link names: an absolute path other than the link's own folder.
std::optional<QString> linkTarget(const QString &folder)
{
    const std::optional<QByteArray> bytes = readSmall(folder + u'/' + Project::linkName);
    const std::optional<QString> text = bytes ? TextDecoding::utf8(*bytes) : std::nullopt;
    if (!text)
        return std::nullopt;
    const QString target = text->trimmed();
    if (!QDir::isAbsolutePath(target) || Project::standardised(target) == Project::standardised(folder))
        return std::nullopt;
    return target;
}

} // namespace

std::optional<Project> Project::load(const QString &folder)
{
    if (std::optional<Project> project = readProjectFile(folder)) {
        project->folder = folder;
        return project;
    }
    const std::optional<QString> target = linkTarget(folder);
    // Only the target's project file counts: a link never leads on to another link.
    std::optional<Project> project = target ? readProjectFile(*target) : std::nullopt;
    if (!project)
        return std::nullopt;
    project->home = *target;
    project->folder = folder;
    return project;
}

void Project::save() const
{
    try {
        AtomicFile::write(root() + u'/' + fileName, toJson());
    } catch (const AtomicFile::Failure &failure) {
        forgetLookups();
        throw Failure(failure.path(), failure.error());
    }
    forgetLookups();
}
