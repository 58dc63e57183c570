/*
 * Follows a people scan from the service an ingest calls to the navigator's background rows, then
 * sends a correction through the people windows' source and reads it back from the project folder.
 * The launch step has to come first, since the test relies on the services and callbacks being
 * connected by then. The scan finishes in its own time, so its result is waited for, while the
 * dismissal and the correction are checked at once.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "tests/support/Wait.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Asks the navigator for its rows anew on each call, so it can be polled while the scan goes on.
// Titles must match exactly.
bool hasRow(AppDelegate &delegate, const QString &title)
{
    const QList<TaskRow> rows = delegate.main().views().navigator->background();
    return std::any_of(rows.cbegin(), rows.cend(), [&title](const TaskRow &row) { return row.title == title; });
}

} // namespace

// The scan an ingest asks for shows in the navigator's tasks until its row is dismissed;
// "Not This Person" corrections reach the project's people edits.
TEST(AppDelegatePeople, TheScanAfterAnIngestShowsAsATaskUntilDismissed)
{
    // The scan needs the model, so a machine without it skips the test instead of failing.
    if (!FaceDetector::available())
        GTEST_SKIP() << "the face detection model is not installed (scripts/install-deps.sh)";
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo"), QStringLiteral("--autotest")});
    delegate.didFinishLaunching();
    QTemporaryDir folder;
    // A plain grey picture holds no face, yet the scan must still end in the "all found" row.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    picture.save(folder.filePath(QStringLiteral("a.jpg")), "JPEG");
    Project project;
    project.name = QStringLiteral("Smith Wedding");
    project.folder = folder.path();

    IngestServices::current().peopleScan(project);
    const QString done = QStringLiteral("\u2713 Faces and words: all found");
    ASSERT_TRUE(Wait::until([&] { return hasRow(delegate, done); }));
    // A row is dismissed by its identifier, not its title: the "people|" prefix followed by the
    // scanner's key for the project's folder.
    delegate.main().views().navigator->onDismissTask(QStringLiteral("people|") + PeopleScanner::folderKey(project));
    EXPECT_FALSE(hasRow(delegate, done));

    const PeopleWindowSource &windows = delegate.main().projectsAndPeople().peopleWindows;
    // Checks that the callback is set before calling it, then that it answers yes.
    ASSERT_TRUE(windows.available && windows.available());
    windows.recordNotThis(project, {{QStringLiteral("a.jpg#0"), QStringLiteral("b.jpg#0")}});
    // Loaded anew by folder, so the correction must have been stored there: looking up a.jpg#0
    // gives b.jpg#0, although no b.jpg was ever written.
    EXPECT_EQ(PeopleEdits::load(project.folder).notThis.value(QStringLiteral("a.jpg#0")), QStringLiteral("b.jpg#0"));
}
