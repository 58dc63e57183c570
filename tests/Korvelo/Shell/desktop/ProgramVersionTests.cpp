#include "Korvelo/Shell/Updates/ProgramVersion.h"
#include "tests/support/Wait.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The version comes from the project's version and, past its tag, the commit the build was
// made of: one that this checkout holds.
TEST(ProgramVersion, IsTheProjectsVersionAndTheCommitsGitDescription)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+\\.\\d+\\.\\d+)(\\+git\\d+\\.g([0-9a-f]{7}))?$")).match(ProgramVersion::text());
    ASSERT_TRUE(match.hasMatch()) << ProgramVersion::text().toStdString();
    if (match.hasCaptured(3)) {
        QProcess git;
        git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(KORVELO_SOURCE_DIR), QStringLiteral("cat-file"),
                                          QStringLiteral("-e"), match.captured(3) + QStringLiteral("^{commit}")});
        ASSERT_TRUE(git.waitForFinished(30000));
        EXPECT_EQ(git.exitCode(), 0) << "no commit " << match.captured(3).toStdString();
    }
}

// `korvelo --version` prints it and ends, with no display or settings touched.
TEST(ProgramVersion, TheProgramPrintsItAndEnds)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KORVELO_BINARY), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(Wait::until([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), QStringLiteral("Korvelo ") + ProgramVersion::text() + u'\n');
}
