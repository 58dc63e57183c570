/*
 * Works out where a project's files are: its root, which holds the project file, and further
 * locations that hold a raws folder and a link file naming the root. makeLocation writes that link
 * and load follows it back. The lists of raws folders are derived from allLocations through
 * rawsIn, so a layout rule changed there reaches them all.
 */
#include "KorveloCore/Projects/Project.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/DurableFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString lastName(const QString &path)
{
    return QFileInfo(Project::standardised(path)).fileName();
}

} // namespace

// Works on the text alone: links are not resolved, so two routes to one folder stay different
// paths.
QString Project::standardised(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString Project::root() const
{
    return home.value_or(folder);
}

// With root "/A/Smith", base "/B" gives "/B/Smith", while "/B/Smith" is used as it is. Throws
// Failure when the folder or the link cannot be written.
QString Project::makeLocation(const QString &base) const
{
    const QString rootPath = standardised(root());
    const QString location = lastName(base) == lastName(rootPath) ? base : base + u'/' + lastName(rootPath);
    // A destructor also runs on a throw, when the folder may exist already and cached lookups may
    // be out of date.
    struct Forget
    {
        ~Forget() { Project::forgetLookups(); }
    } forgetOnEveryExit;
    // The root needs no link to itself.
    if (standardised(location) == rootPath)
        return rootPath;
    const QString rawFolder = rawsIn(location);
    if (const int error = DurableFolders::make(standardised(rawFolder)))
        throw Failure(rawFolder, error);
    const QString link = location + u'/' + linkName;
    try {
        AtomicFile::write(link, rootPath.toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        throw Failure(failure.path(), failure.error());
    }
    return location;
}

// The root comes first; duplicates are dropped after standardising.
QStringList Project::allLocations() const
{
    QStringList list{standardised(root())};
    QStringList further;
    if (copyTo)
        further.append(*copyTo);
    further.append(locations.value_or(QStringList()));
    for (const QString &path : std::as_const(further)) {
        const QString location = standardised(path);
        if (!list.contains(location))
            list.append(location);
    }
    return list;
}

// A plan overrides rawsAndFinals; without a parent the location itself holds the raws.
QString Project::rawsIn(const QString &location) const
{
    if (folderPlan)
        return folderPlan->parent ? location + u'/' + FolderPlan::safe(*folderPlan->parent) : location;
    return rawsAndFinals.value_or(false) ? location + QStringLiteral("/RAWS") : location;
}

QString Project::raws() const
{
    return rawsIn(folder);
}

QStringList Project::allRaws() const
{
    QStringList list;
    for (const QString &location : allLocations())
        list.append(rawsIn(location));
    return list;
}

QStringList Project::existingRaws() const
{
    QStringList list;
    for (const QString &raw : allRaws()) {
        // exists() is false for a link whose target is absent, so links are counted separately.
        if (QFileInfo::exists(raw) || QFileInfo(raw).isSymLink())
            list.append(raw);
    }
    // The list is never empty.
    return list.isEmpty() ? QStringList{raws()} : list;
}

QString Project::copyFolder() const
{
    return copyTo.value_or(root());
}

Project Project::atHome() const
{
    if (!home)
        return *this;
    return load(*home).value_or(*this);
}

Project Project::loose(const QString &folder)
{
    Project project;
    project.name = lastName(folder);
    project.firstDay = QDateTime::currentDateTimeUtc();
    project.days = 1;
    project.dayFolders = true;
    project.folder = standardised(folder);
    return project;
}
