/*
 * Takes a fixed chat reply through the real import and folder making, then reports what stands on
 * disk. run() parses the reply, videoJob() turns it into a project, and made() lists the folder
 * afterwards. Status 1 means the reply could not be read; the folders themselves are judged by the
 * printed lines.
 */
#include "Korvelo/Shell/VideoProjectSelfTest.h"

#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "Korvelo/Shell/SelfTestDispatch.h"
#include "KorveloCore/Projects/BriefImport.h"
#include "KorveloCore/Projects/Project.h"

#include <QDir>
#include <QDirIterator>

namespace VideoProjectSelfTest {

namespace {

// Holds the awkward cases on purpose-like lines: a sentence and a code fence around the project,
// "General Textures" under both days, folder names with "&" or a colon, and a "Check:" line after
// the last folder.
const QStringList sampleReply{"Here you go:",
                              "```",
                              "KORVELO PROJECT 1",
                              "Name: Northwind Summit",
                              "First day: 2026-12-03",
                              "Days: 2",
                              "Day 1",
                              "General Textures",
                              "Arrivals & Registration",
                              "Keynote session: The Future of Work",
                              "Interviews",
                              "Day 2",
                              "General Textures",
                              "Breakout: Design Systems at Scale",
                              "Crowd & Reactions",
                              "Drone",
                              "Check: Is the drone allowed indoors?",
                              "```"};

Project videoJob(const BriefImport::Reply &reply, const QString &out)
{
    Project project;
    project.name = reply.name.value_or(QStringLiteral("Test"));
    project.firstDay = reply.firstDay.value_or(QDateTime::currentDateTime());
    project.days = reply.days.value_or(1);
    project.dayFolders = true;
    project.rawsAndFinals = false;
    project.video = true;
    project.sortingFolders = reply.delivery;
    project.folder = QDir(out).filePath(Project::folderName(project.name, project.firstDay, true, Project::isoFolderDates()));
    return project;
}

QStringList made(const QString &folder)
{
    QStringList paths;
    // Hidden entries are walked too, but the test below looks at the start of the relative path: a
    // dot entry at the top is dropped with all it holds, while one inside a day's folder is
    // listed.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = QDir(folder).relativeFilePath(walk.next());
        if (!path.startsWith(QLatin1Char('.')))
            paths.append(path);
    }
    // The iterator promises no order; sorting makes the output of two runs comparable.
    paths.sort();
    return paths;
}

void drawSheet(const QString &shots)
{
    // The form begins with the user's settings, so apart from the name and the video switch the
    // picture can differ between machines. grab() renders the sheet without showing it.
    NewProjectForm form = NewProjectForm::fromSettings();
    form.name = QStringLiteral("Northwind Summit");
    form.video = true;
    NewProjectView sheet(form);
    sheet.resize(560, 900);
    sheet.grab().save(QDir(shots).filePath(QStringLiteral("video-newproject.png")));
}

} // namespace

Outcome run(const QString &out, const QString &shots)
{
    const std::optional<BriefImport::Reply> reply = BriefImport::parse(sampleReply.join(QLatin1Char('\n')));
    if (!reply)
        return {{QStringLiteral("reply not read")}, 1};
    Outcome outcome;
    // Prints what the reply itself gave: a missing name shows as "-" and missing days as 0, not
    // the values videoJob() would fill in.
    outcome.lines.append(QStringLiteral("read: name %1, %2 days, %3 lines, checks %4")
                             .arg(reply->name.value_or(QStringLiteral("-")))
                             .arg(reply->days.value_or(0))
                             .arg(reply->delivery.size())
                             .arg(SelfTestDispatch::printedList(reply->checks)));
    const Project project = videoJob(*reply, out);
    QDir().mkpath(project.folder);
    project.makeFolders();
    // Lists everything in the folder, including what an earlier run into the same place left
    // there.
    for (const QString &path : made(project.folder))
        outcome.lines.append(QStringLiteral("  ") + path);
    if (!shots.isEmpty())
        drawSheet(shots);
    return outcome;
}

} // namespace VideoProjectSelfTest
