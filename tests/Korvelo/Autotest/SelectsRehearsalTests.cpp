/*
 * Checks the parsing of the project day and the card owners, then the comparison of a project
 * folder with its backup. The audit tests build both trees in a temporary folder, let compare walk
 * them and check the text that summary makes of the result. File modes don't bind root, so the
 * unreadable case runs in a forked child that drops its privileges and sends its summary back
 * through a pipe.
 */
#include "Korvelo/Autotest/SelectsRehearsal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The rules the selects rehearsal reads its environment by, and its audit of a project
// against the backup: what counts as backed up, and what must be reported.
namespace {

// Creates the missing parent folders first, so tests can name deep paths directly. A failed ASSERT
// leaves only this helper; the calling test carries on.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The comparison's summary as the user `nobody` gets it, whom file modes bind even where
// the test runs as root: run in a child process that gives its privileges up for good.
QString summaryAsNobody(const QString &folder, const QString &backup)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("(no pipe)");
    // The child must end in _exit. Returning would run the rest of the test a second time and
    // delete the temporary folder while the parent still uses it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The order matters: once setuid has succeeded, the process may no longer change its
        // groups. A user other than root has nothing to drop, and file modes bind them already.
        const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        const QByteArray line = dropped ? SelectsRehearsal::summary(SelectsRehearsal::compare(folder, backup)).toUtf8()
                                        : QByteArrayLiteral("(privileges kept)");
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], line.constData(), size_t(line.size()));
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray read;
    char buffer[4096];
    // The read gives 0 only when no write end is open, which is why the parent closes its own copy
    // first. Waiting for the child comes after the reading, so a summary larger than the pipe's
    // buffer can't leave both processes waiting for each other.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        read.append(buffer, got);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(read);
}

} // namespace

TEST(SelectsRehearsalRules, TheProjectDayIsAWholeIsoDate)
{
    EXPECT_EQ(SelectsRehearsal::projectDay(QStringLiteral("2026-07-25")), QDateTime(QDate(2026, 7, 25), QTime(0, 0)));
    // Besides other notations, this covers a day that doesn't exist (30 February), a month without
    // its zero, a trailing space and a date followed by a time.
    for (const char *text : {"", "25.07.2026", "2026-7-25", "2026-02-30", "2026-07-25 ", "20260725", "2026-07-25T10:00"})
        EXPECT_EQ(SelectsRehearsal::projectDay(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(SelectsRehearsalRules, OwnersNeedASerialAndANameAroundOneEqualsSign)
{
    QStringList skipped;
    // Two entries pass: "123=Ana" and "789==Cleo", whose doubled sign still parts one serial from
    // one name. "1=2=3" has three parts and is reported with the others that lack a side. The
    // empty entry between the commas is neither an owner nor reported.
    const auto owners = SelectsRehearsal::owners(QStringLiteral("123=Ana,,noequals,=Ben,456=,1=2=3,789==Cleo"), &skipped);
    const QList<std::pair<QString, QString>> expected{{QStringLiteral("123"), QStringLiteral("Ana")},
                                                      {QStringLiteral("789"), QStringLiteral("Cleo")}};
    EXPECT_EQ(owners, expected);
    EXPECT_EQ(skipped, (QStringList{"noequals", "=Ben", "456=", "1=2=3"}));
    EXPECT_TRUE(SelectsRehearsal::owners(QString()).isEmpty());
}

TEST(SelectsRehearsalRules, AFileThatCantBeReadIsNeverMirrored)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    const QString c = dir.filePath(QStringLiteral("c"));
    write(a, "same");
    write(b, "same");
    write(c, "other");
    EXPECT_TRUE(SelectsRehearsal::sameContents(a, b));
    EXPECT_FALSE(SelectsRehearsal::sameContents(a, c));
    // Two missing sides hold no backup, however "equal" their emptiness.
    EXPECT_FALSE(SelectsRehearsal::sameContents(dir.filePath(QStringLiteral("x")), dir.filePath(QStringLiteral("y"))));
    EXPECT_FALSE(SelectsRehearsal::sameContents(a, dir.filePath(QStringLiteral("y"))));
}

// The hidden file and the file in the hidden folder have no copy in the backup, so they would
// raise the missing count if they weren't skipped. Seven changed photos exceed the five that are
// listed, while the count still says 7.
TEST(SelectsRehearsalAudit, CountsFoldersSkipsHiddenEntriesAndListsFiveOfEachFault)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Project"));
    const QString backup = dir.filePath(QStringLiteral("Backup"));
    write(project + QStringLiteral("/.korvelo-project.json"), "{}");
    write(project + QStringLiteral("/.cache/thumb.jpg"), "t");
    write(project + QStringLiteral("/notes.txt"), "n");
    write(backup + QStringLiteral("/notes.txt"), "n");
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("Day 1/01 Keynote/DSC_%1.NEF").arg(i);
        write(project + u'/' + name, "raw");
        write(backup + u'/' + name, "changed");
    }
    // Has no copy at its own relative path. The backup's DSC_1.NEF one folder higher must not
    // stand in for it.
    write(project + QStringLiteral("/Day 1/01 Keynote/Selects/DSC_1.NEF"), "raw");

    const SelectsRehearsal::Comparison comparison = SelectsRehearsal::compare(project, backup);

    // Files count for the folder they lie in directly, so Keynote has 7, not 8. The project's top
    // folder has the empty key.
    EXPECT_EQ(comparison.perFolder, (QMap<QString, int>{{"", 1}, {"Day 1/01 Keynote", 7}, {"Day 1/01 Keynote/Selects", 1}}));
    EXPECT_EQ(SelectsRehearsal::summary(comparison),
              QStringLiteral("backup: 1 identical, 7 different [\"Day 1/01 Keynote/DSC_1.NEF\", \"Day 1/01 Keynote/DSC_2.NEF\", "
                             "\"Day 1/01 Keynote/DSC_3.NEF\", \"Day 1/01 Keynote/DSC_4.NEF\", \"Day 1/01 Keynote/DSC_5.NEF\"], "
                             "1 missing [\"Day 1/01 Keynote/Selects/DSC_1.NEF\"]"));
}

// An unreadable file with an unreadable backup copy is not backed up: nobody can show
// that the copy holds the photo.
TEST(SelectsRehearsalAudit, AFileAndItsCopyThatCantBeReadAreDifferent)
{
    QTemporaryDir dir;
    // QTemporaryDir gives access to its owner alone. Without read and search rights for others,
    // the child couldn't reach either tree and a.NEF would fail too.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString project = dir.filePath(QStringLiteral("Project"));
    const QString backup = dir.filePath(QStringLiteral("Backup"));
    // Both copies of b.NEF hold the same bytes, so only the mode 0 can make them differ. The
    // readable a.NEF shows that the child did get into the folders.
    for (const QString &root : {project, backup}) {
        write(root + QStringLiteral("/Day 1/a.NEF"), "raw a");
        write(root + QStringLiteral("/Day 1/b.NEF"), "raw b");
        ::chmod(QFile::encodeName(root + QStringLiteral("/Day 1/b.NEF")).constData(), 0);
    }

    EXPECT_EQ(summaryAsNobody(project, backup),
              QStringLiteral("backup: 1 identical, 1 different [\"Day 1/b.NEF\"], 0 missing []"));
}
