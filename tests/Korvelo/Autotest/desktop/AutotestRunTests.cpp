#include "Platform/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real program's self-test of a folder's opening, as a script runs it: the lines it
// prints and the status it ends with.
namespace {

class AutotestRun : public testing::Test
{
protected:
    SelfTestRun launch(const QStringList &arguments) { return SelfTestRun::launch(run, arguments); }

    QString folderOf(int photos)
    {
        const QString folder = files.filePath(QStringLiteral("Gala"));
        QDir().mkpath(folder);
        for (int i = 1; i <= photos; ++i)
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                {.size = QSize(640, 480)});
        return folder;
    }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
};

} // namespace

// A folder of photos opens, its loupe shows the first one, and the run passes, leaving the
// tabs the photographer's last session saved as they were.
TEST_F(AutotestRun, OpensTheFolderTimesItAndPasses)
{
    const QStringList session{QStringLiteral("/home/ana/Jobs/Wedding")};
    {
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("sessionTabs"), session);
        settings.sync();
    }
    const SelfTestRun answer = launch({QStringLiteral("--autotest"), folderOf(40)});
    const QString all = answer.lines.join(u'\n');
    EXPECT_EQ(answer.matching(QStringLiteral(R"(open folder \(40 photos, sidecars read\): \d+\.\d\d s)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.matching(QStringLiteral(R"(preview window opened in \d+ ms)")).size(), 1) << all.toStdString();
    EXPECT_EQ(answer.matching(QStringLiteral(R"(first loupe image: \d+ ms after opening)")).size(), 1)
        << all.toStdString();
    EXPECT_EQ(answer.status, 0) << all.toStdString();
    EXPECT_EQ(Defaults(run.settingsFile()).stringListValue(QStringLiteral("sessionTabs")), session);
}

// How a run that can't pass ends: a wait that runs out, an option short of its arguments,
// a test this version lacks.
TEST_F(AutotestRun, ARunThatCannotPassSaysWhyAndFails)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        QString waitLimit;
        QString line;
        QString error;
        int status;
    };
    const QString empty = files.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    const QList<Row> rows{
        {"an-empty-folder-times-out", {QStringLiteral("--autotest"), empty}, QStringLiteral("5"),
         QStringLiteral("TIMED OUT waiting for the first loupe image"), QString(), 1},
        {"a-folder-that-is-not-there-times-out-too", {QStringLiteral("--autotest"), files.filePath("Gone")},
         QStringLiteral("1"), QStringLiteral("TIMED OUT waiting for the first loupe image"), QString(), 1},
        {"a-drop-short-of-its-names", {QStringLiteral("--droptest"), "a", "b", "c"}, QString(), QString(),
         QStringLiteral("usage: korvelo --droptest FOLDER DEST MODE NAME…"), 2},
        {"a-test-this-version-lacks", {QStringLiteral("--lockfiltertest"), empty, empty}, QString(), QString(),
         QStringLiteral("--lockfiltertest: this self-test is not part of this version of Korvelo"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), row.waitLimit);
        const SelfTestRun answer = launch(row.arguments);
        if (!row.line.isEmpty()) {
            EXPECT_EQ(answer.matching(QStringLiteral(R"(open folder \(0 photos, sidecars read\): \d+\.\d\d s)")).size(), 1);
            EXPECT_TRUE(answer.lines.contains(row.line)) << answer.lines.join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(answer.lines.isEmpty()) << answer.lines.join(u'\n').toStdString();
        }
        if (!row.error.isEmpty()) {
            EXPECT_TRUE(answer.errors.contains(row.error)) << answer.errors.toStdString();
        }
        EXPECT_EQ(answer.status, row.status);
    }
}
