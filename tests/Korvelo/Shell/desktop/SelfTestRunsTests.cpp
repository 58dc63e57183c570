#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The runs that live in the dispatch, started on the real program: the line they print
// and the status the process ends with.
namespace {

class SelfTestRuns : public testing::Test
{
protected:
    struct Answer
    {
        QString line;
        int status = -1;
    };

    Answer launch(const QStringList &arguments)
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        if (!run.start(program, arguments) || !ProgramRun::finished(program))
            return {};
        return {QString::fromUtf8(program.readAllStandardOutput()).trimmed(), program.exitCode()};
    }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
};

} // namespace

TEST_F(SelfTestRuns, ForgettingTestProjectsPrintsWhatIsLeftAndSucceeds)
{
    {
        Defaults settings(run.settingsFile());
        settings.setValue(ProjectStore::projectsKey, QStringList{QStringLiteral("/tmp/korvelo-test-Z/Gala"),
                                                                 QStringLiteral("/home/ana/Wed")});
        settings.setValue(ProjectStore::currentKey, QStringLiteral("/tmp/korvelo-test-Z/Gala"));
        settings.sync();
    }
    const Answer answer = launch({QStringLiteral("--forgettestprojects")});
    EXPECT_EQ(answer.line, QStringLiteral(R"(removed 1 test projects; list now: ["/home/ana/Wed"]; current: /home/ana/Wed)"));
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(Defaults(run.settingsFile()).stringListValue(ProjectStore::projectsKey), QStringList{QStringLiteral("/home/ana/Wed")});
}

// A folder without a project is a failed run, not a passed one.
TEST_F(SelfTestRuns, MakingFoldersWithoutAProjectFailsTheRun)
{
    QTemporaryDir empty;
    const Answer answer = launch({QStringLiteral("--makefolders"), empty.path()});
    EXPECT_EQ(answer.line, QStringLiteral("not moved: no project there, or it already has photos"));
    EXPECT_EQ(answer.status, 1);
}
