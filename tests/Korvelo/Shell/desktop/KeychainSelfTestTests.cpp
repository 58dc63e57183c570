#include "tests/support/ProgramRun.h"
#include "tests/support/TestSecretService.h"

#include <QProcess>

#include <gtest/gtest.h>

// "--keychaintest" against a real Secret Service: the desktop keyring daemon in this
// test's own session bus, its login keyring made and unlocked with a password on
// standard input, so no prompt ever shows.
namespace {

class KeychainSelfTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(keyring.isRunning()); }

    struct Answer
    {
        QString line;
        int status = -1;
    };

    Answer check()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        if (!run.start(program, {QStringLiteral("--keychaintest")}) || !ProgramRun::finished(program))
            return {};
        return {QString::fromUtf8(program.readAllStandardOutput()).trimmed(), program.exitCode()};
    }

    TestSecretService keyring;
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
};

const QString allHeld = QStringLiteral("keychaintest: saved true, saved again true, read back true, removed true");

} // namespace

// Stored, overwritten, read back and removed; a second run finds the keyring as the first
// left it, so it passes again.
TEST_F(KeychainSelfTest, AWorkingKeyringPassesEveryCheckTwiceInARow)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const Answer answer = check();
        EXPECT_EQ(answer.line, allHeld);
        EXPECT_EQ(answer.status, 0);
    }
}

// A keyring out of reach fails the checks that need it, and the run fails with them.
TEST_F(KeychainSelfTest, NoKeyringWithinReachFailsTheRun)
{
    run.setVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    const Answer answer = check();
    EXPECT_EQ(answer.line, QStringLiteral("keychaintest: saved false, saved again false, read back false, removed true"));
    EXPECT_EQ(answer.status, 1);
}
