/*
 * Finds gdb or eu-stack once at construction and later points it at this very process.
 * sampleSelf() starts a shell that blocks on a pipe, names that shell as the allowed tracer, then
 * sends the line that lets it turn into the tool. The tool writes into the output file by itself,
 * and a detached thread collects the child.
 */
#include "Platform/Process/StackSampler.h"

#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char **environ;

StackSampler::StackSampler()
{
    m_program = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    m_gdb = !m_program.isEmpty();
    if (!m_gdb)
        m_program = QStandardPaths::findExecutable(QStringLiteral("eu-stack"));
}

QStringList StackSampler::command(pid_t pid) const
{
    const QString process = QString::number(pid);
    if (m_gdb)
        return {m_program, QStringLiteral("-batch"), QStringLiteral("-p"), process, QStringLiteral("-ex"),
                QStringLiteral("thread apply all bt")};
    return {m_program, QStringLiteral("-p"), process};
}

bool StackSampler::sampleSelf(const QString &file) const
{
    if (!isAvailable())
        return false;
    // The child waits on a pipe until it has been named this process's tracer, then
    // becomes the tool under the same process id, so the permission always comes first.
    const QStringList tool = command(::getpid());
    // The word after the script becomes $0, so "$@" starts at the tool's path and its arguments
    // arrive as separate words that need no quoting.
    QList<QByteArray> words{QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"),
                            QByteArrayLiteral("read go && exec \"$@\""), QByteArrayLiteral("sh")};
    for (const QString &word : tool)
        words.append(QFile::encodeName(word));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int go[2];
    // Close-on-exec keeps the write end out of the shell: if it held that end, it would never see
    // end of file should this process die before writing.
    if (::pipe2(go, O_CLOEXEC) != 0)
        return false;
    const QByteArray output = QFile::encodeName(file);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, go[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so that errors land in the same file as the output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(go[0]);
    if (spawned != 0) {
        ::close(go[1]);
        return false;
    }
    ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    const char newline = '\n';
    [[maybe_unused]] const ssize_t written = ::write(go[1], &newline, 1);
    ::close(go[1]);
    // No zombie is left behind, and nobody waits in the caller's stead.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    // Only the start is reported: a tool that then fails to attach says so in the file.
    return true;
}
