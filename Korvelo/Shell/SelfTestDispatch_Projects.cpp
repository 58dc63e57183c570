/*
 * Holds the runs that work on stored projects: one clears test projects out of the settings, the
 * other gives a project its folder layout. Both finish before they return and report through an
 * Outcome, leaving the printing and the quit to start(). isTestPath() alone decides what
 * forgetTestProjects() drops, so a pattern that is too wide would take users' projects off the
 * list.
 */
#include "Korvelo/Shell/SelfTestDispatch.h"

#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"

#include <QFileInfo>

namespace SelfTestDispatch {

namespace {

// Where test runs make their throw-away projects: the sample and unplug scenarios'
// folders anywhere, and the test programs' temporary folders ("korvelo-test-").
const QStringList testFolders{QStringLiteral("/KV-sample-raws/"), QStringLiteral("/KV-unplug-test/")};
// On macOS /tmp is a link to /private/tmp, so the same folder can be recorded in either form.
const QStringList temporaryPrefixes{QStringLiteral("/tmp/korvelo-test-"), QStringLiteral("/private/tmp/korvelo-test-")};

} // namespace

bool isTestPath(const QString &path)
{
    // The slashes on both sides make this match whole folder names, and only for paths below such
    // a folder: "/x/KV-sample-raws/day1" counts, "/x/KV-sample-raws" itself doesn't.
    for (const QString &folder : testFolders)
        if (path.contains(folder))
            return true;
    for (const QString &prefix : temporaryPrefixes)
        if (path.startsWith(prefix))
            return true;
    return false;
}

Outcome forgetTestProjects()
{
    Defaults &settings = Defaults::standard();
    const QStringList listed = settings.stringListValue(ProjectStore::projectsKey).value_or(QStringList());
    QStringList kept;
    for (const QString &path : listed)
        if (!isTestPath(path))
            kept.append(path);
    settings.setValue(ProjectStore::projectsKey, kept);

    const std::optional<QString> current = settings.stringValue(ProjectStore::currentKey);
    // A current project that isn't a test's is left alone. Otherwise the first kept project takes
    // its place, and with none kept the key is removed rather than left pointing at a dropped
    // project.
    if (current && isTestPath(*current)) {
        if (kept.isEmpty())
            settings.remove(ProjectStore::currentKey);
        else
            settings.setValue(ProjectStore::currentKey, kept.first());
    }
    // Written out now, since the process quits soon after this run.
    settings.sync();
    // The list and the current project go in through one two-argument arg(), so a "%3" inside a
    // listed path isn't taken for a place marker.
    return {QStringLiteral("removed %1 test projects; list now: %2; current: %3")
                .arg(listed.size() - kept.size())
                .arg(printedList(kept), settings.stringValue(ProjectStore::currentKey).value_or(QStringLiteral("none"))),
            0};
}

Outcome makeFolders(const QString &folder, const std::function<void(const Project &)> &sendCollections)
{
    std::optional<Project> project = Project::load(folder);
    if (!project || project->ingested)
        return {QStringLiteral("not moved: no project there, or it already has photos"), 1};
    // The record is changed and saved before any folder is touched, so a failed save leaves the
    // disk as it was.
    project->rawsAndFinals = true;
    try {
        ProjectStore::update(*project);
    } catch (const Project::Failure &failure) {
        // Folders laid out for a record that still says otherwise would be taken apart by
        // the next edit, so nothing is made.
        return {QStringLiteral("not moved: ") + QString::fromUtf8(failure.what()), 1};
    }
    const QStringList kept = project->makeFolders();
    const QString folderName = QFileInfo(project->folder).fileName();
    const QStringList delivery =
        Project::deliveryNames(project->deliveryCollections.value_or(QStringList()), folderName, project->firstDay);
    // An empty std::function throws when called, so an unset one has to be tested for as well as
    // an empty list.
    if (!delivery.isEmpty() && sendCollections)
        sendCollections(*project);
    return {QStringLiteral("%1: RAWS / FINALS, %2 Event Finals folders, kept with files: %3")
                .arg(folderName)
                .arg(delivery.size())
                .arg(printedList(kept)),
            0};
}

} // namespace SelfTestDispatch
