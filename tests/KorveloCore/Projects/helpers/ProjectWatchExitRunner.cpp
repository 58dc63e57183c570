// A program that quits while the shared project watch rereads the register of projects,
// for the test that the watch's work ends before the exit handlers destroy what it reads.
//
//   project-watch-exit-runner FOLDER
//       lists a project in FOLDER, asks the shared watch to watch every listed project many
//       times over, and returns from main while the watch's queue still works through them.
//       Exits 0; a sanitizer that saw the exit race the watch makes it exit otherwise.
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.firstDay = QDateTime::currentDateTimeUtc();
    project.folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(project.folder))
        return 2;
    project.save();
    ProjectStore::add(project);
    // Read once here, so the register's cache holds the list the exit handlers destroy.
    ProjectStore::all();
    // Each request rereads the register on the watch's queue, which is still busy with them
    // as main returns.
    for (int request = 0; request < 20000; ++request)
        ProjectWatch::shared().watchAll();
    return 0;
}
