/*
 * Drives Uploader::run with short /bin/sh scripts, so input, environment, output, cancelling, the
 * quiet limit and exit statuses are checked on real child processes. script() builds the shell's
 * arguments, and failureOf() turns a thrown Failure into its sentence so that it can be compared
 * as text. Tests that must see what the child did pass it a path in a temporary folder and look at
 * that file afterwards.
 */
#include "KorveloCore/Delivery/Uploader.h"

#include "tests/support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

const QString shell = QStringLiteral("/bin/sh");

// A run that succeeds gives "(no failure)", so a missing exception shows up as a readable
// mismatch.
QString failureOf(const QStringList &arguments, const std::optional<QString> &input = std::nullopt)
{
    try {
        Uploader::run(shell, arguments, input);
    } catch (const Uploader::Failure &failure) {
        return failure.sentence();
    }
    return QStringLiteral("(no failure)");
}

// The shell takes the first argument after the script as $0, so callers append "sh" before the
// path that the script reads as $1.
QStringList script(const QString &text)
{
    return {QStringLiteral("-c"), text};
}

} // namespace

TEST(UploaderRun, TheToolGetsItsInputAndTheExtraEnvironment)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("out"));
    // cat ends only at end of input, so printf gets its turn only if run closes the child's input
    // after writing it. The non-ASCII letters show that the text is sent as UTF-8.
    Uploader::run(shell, script(QStringLiteral("cat > \"$1\"; printf '%s' \"$KV_EXTRA\" >> \"$1\"")) << QStringLiteral("sh") << out,
                  QStringLiteral("ünïcode in\n"), {{QStringLiteral("KV_EXTRA"), QStringLiteral("extra")}});
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("ünïcode in\nextra"));
}

TEST(UploaderRun, GivesWhatTheToolWroteToStandardOutput)
{
    EXPECT_EQ(Uploader::run(shell, script(QStringLiteral("printf 'Content-Length: 12\\n'; echo noise >&2"))), "Content-Length: 12\n");
}

// The user's Cancel ends a tool that would otherwise run for ten minutes, and stops one
// from starting at all.
TEST(UploaderRun, CancelEndsTheRunningToolAndStartsNoOther)
{
    QTemporaryDir folder;
    const QString started = folder.filePath(QStringLiteral("started"));
    const ToolCancel cancel;
    // run blocks until the tool ends, so it needs a thread of its own while this one cancels.
    std::future<QString> said = std::async(std::launch::async, [&] {
        try {
            // The file is made first, as proof that the script is running. exec then puts sleep in
            // the shell's own process, so ending that process leaves no sleep behind.
            Uploader::run(shell, script(QStringLiteral("touch \"$1\"; exec sleep 600")) << QStringLiteral("sh") << started, std::nullopt, {},
                          cancel);
        } catch (const Uploader::Failure &failure) {
            return failure.sentence();
        }
        return QStringLiteral("(no failure)");
    });
    // Cancelling before the file exists could hit the tool before it started, which is the other
    // case, tested below.
    ASSERT_TRUE(Wait::until([&] { return QFile::exists(started); }, std::chrono::seconds(60)));
    cancel.cancel();
    EXPECT_EQ(said.get(), QStringLiteral("Cancelled."));
    // With the first run's file gone, finding it again could only mean that the second script ran.
    // The same cancel object is still set by then.
    QFile::remove(started);
    EXPECT_THROW(Uploader::run(shell, script(QStringLiteral("touch \"$1\"")) << QStringLiteral("sh") << started, std::nullopt, {}, cancel),
                 Uploader::Failure);
    EXPECT_FALSE(QFile::exists(started));
}

// With a quiet limit the runner watches the tool's own traffic: one that keeps moving
// bytes runs past the limit, one that moves none is ended once the limit has passed.
TEST(UploaderRun, AQuietLimitEndsOnlyAToolThatMovesNoByte)
{
    const std::chrono::seconds limit(1);
    // Thirty ticks 0.1 seconds apart take about 3 seconds, three times the limit, yet no single
    // gap comes near it. A limit on total running time would fail here.
    EXPECT_NO_THROW(Uploader::run(shell, script(QStringLiteral("i=0; while [ $i -lt 30 ]; do echo tick; sleep 0.1; i=$((i+1)); done")),
                                  std::nullopt, {}, {}, limit));
    try {
        Uploader::run(shell, script(QStringLiteral("echo started; exec sleep 600")), std::nullopt, {}, {}, limit);
        ADD_FAILURE() << "the silent tool was left running";
    } catch (const Uploader::Failure &failure) {
        EXPECT_EQ(failure.toolsWords(), QStringLiteral("sh moved no byte for 1 seconds"));
        EXPECT_EQ(failure.output(), "started\n") << "what it had said is kept";
    }
}

TEST(UploaderRun, AFailureSaysWhatTheToolWroteOrItsNameAndStatus)
{
    // The sentence is the error text with its outer spaces and line feeds trimmed, and the status
    // 67 is left out. With no text, as in the next case, the program's file name and status stand
    // in.
    EXPECT_EQ(failureOf(script(QStringLiteral("echo '  Access denied: 530 \n' >&2; exit 67"))), QStringLiteral("Access denied: 530"));
    EXPECT_EQ(failureOf(script(QStringLiteral("exit 3"))), QStringLiteral("sh failed (3)"));
}

// Both pipes are drained while the child runs: megabytes on either never stall it, and a
// child that leaves before reading its input is judged by its status alone.
TEST(UploaderRun, ChattyToolsAndToolsThatIgnoreTheirInputEndNormally)
{
    // Far more than a pipe holds, so a runner that read one pipe to its end before the other would
    // leave the child blocked on its write.
    const QString megabytes = QStringLiteral("head -c 4000000 /dev/zero | tr '\\0' x");
    EXPECT_NO_THROW(Uploader::run(shell, script(megabytes + QStringLiteral("; ") + megabytes + QStringLiteral(" >&2"))));
    const QString said = failureOf(script(megabytes + QStringLiteral(" >&2; exit 1")));
    // The whole text is kept: 4,000,000 characters written, 4,000,000 in the sentence.
    EXPECT_EQ(said.size(), 4000000);
    // The child exits with most of the 8 MiB unread, so writing to it breaks off. That alone must
    // not count as a failure; the next line shows that status 2 still does.
    EXPECT_NO_THROW(Uploader::run(shell, script(QStringLiteral("exit 0")), QString(8 * 1024 * 1024, QLatin1Char('y'))));
    EXPECT_EQ(failureOf(script(QStringLiteral("exit 2")), QString(8 * 1024 * 1024, QLatin1Char('y'))), QStringLiteral("sh failed (2)"));
}

TEST(UploaderRun, AToolThatCannotStartIsAFailureNamingIt)
{
    try {
        Uploader::run(QStringLiteral("/nonexistent/curl"), {});
        ADD_FAILURE() << "ran";
    } catch (const Uploader::Failure &failure) {
        EXPECT_TRUE(failure.sentence().contains(QStringLiteral("/nonexistent/curl"))) << failure.what();
    }
}
