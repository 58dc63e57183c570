/*
 * Checks how a launch is judged to come from login, and how the checkbox writes and removes the
 * autostart entry. The launch rows write real login records to a temporary file, then give
 * isLoginLaunch an environment, arguments, a fixed time and a lookup that reads that file back.
 * The toggle tests work on the entry at AutostartEntry::path instead. That path is state they
 * share, so both end with the entry gone.
 */
#include "Korvelo/Shell/Launch/OpenAtLogin.h"

#include "Korvelo/Shell/OpenAtLoginToggle.h"
#include "Platform/Desktop/AutostartEntry.h"
#include "Platform/Desktop/LoginRecords.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <utmpx.h>

namespace {

struct Record
{
    const char *user;
    const char *line;
    // Counted back from the test's own time; a negative value puts the login after it, so -30 is
    // half a minute ahead.
    int secondsBeforeNow;
    // Rows name a type only when the record must not count as a login.
    short type = USER_PROCESS;
};

// Appends real records to a login-records file of the test's own.
void writeRecords(const QString &file, const QDateTime &now, const std::vector<Record> &records)
{
    QFile created(file); // updwtmpx() only appends to a file that exists
    created.open(QIODevice::WriteOnly | QIODevice::Append);
    created.close();
    for (const Record &record : records) {
        utmpx entry{};
        entry.ut_type = record.type;
        // strncpy pads a short name with zeros but adds no terminator when the name fills the
        // field, which is the case the full-length user test needs.
        std::strncpy(entry.ut_user, record.user, sizeof entry.ut_user);
        std::strncpy(entry.ut_line, record.line, sizeof entry.ut_line);
        // The subtraction is in whole seconds: a time of 1800000000 and 5 seconds before it give
        // 1799999995.
        entry.ut_tv.tv_sec = int32_t(now.toSecsSinceEpoch() - record.secondsBeforeNow);
        entry.ut_tv.tv_usec = 900000; // the fraction never counts
        // Each call appends, so the records lie in the file in the order the row lists them,
        // whatever their times.
        updwtmpx(QFile::encodeName(file).constData(), &entry);
    }
}

} // namespace

TEST(OpenAtLogin, WhatMakesALoginLaunch)
{
    const struct
    {
        const char *name;
        // nullopt leaves the variable out of the environment, while an empty string still inserts
        // it; the first two rows expect its presence alone to decide.
        std::optional<QString> simulate;
        QStringList arguments;
        // The argument and a recent login count only when this is true; the switch counts without
        // it.
        bool registered;
        // The two-login rows list the later login first, so an answer taken from the last record
        // in the file would fail the row with 10 and 600 seconds.
        std::vector<Record> records;
        bool atLogin;
    } cases[] = {
        {"the switch", QStringLiteral("1"), {}, false, {}, true},
        {"the switch, empty", QString(), {}, false, {}, true},
        {"nothing at all", std::nullopt, {}, true, {}, false},
        {"the entry's argument", std::nullopt, {OpenAtLogin::loginArgument}, true, {}, true},
        {"the argument without the entry", std::nullopt, {OpenAtLogin::loginArgument}, false, {}, false},
        {"login 119 s earlier", std::nullopt, {}, true, {{"photographer", ":0", 119}}, true},
        {"login 120 s earlier", std::nullopt, {}, true, {{"photographer", ":0", 120}}, false},
        {"login in the future", std::nullopt, {}, true, {{"photographer", "tty2", -30}}, true},
        {"a recent login without the entry", std::nullopt, {}, false, {{"photographer", ":0", 10}}, false},
        {"two logins, the later counts", std::nullopt, {}, true, {{"photographer", ":0", 10}, {"photographer", ":0", 600}}, true},
        {"two logins, the later too old", std::nullopt, {}, true, {{"photographer", ":0", 900}, {"photographer", "tty1", 600}}, false},
        {"another user", std::nullopt, {}, true, {{"assistant", ":0", 10}}, false},
        {"a terminal window", std::nullopt, {}, true, {{"photographer", "pts/3", 10}}, false},
        {"a record that is no login", std::nullopt, {}, true, {{"photographer", ":0", 10, DEAD_PROCESS}}, false},
    };
    // One time serves both the records and the launch, so slow rows can't shift the limit. Its
    // milliseconds don't matter either: a login 119 whole seconds back is under 120 seconds old
    // even with 0.999 added, and one 120 back never is.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A new folder for each row keeps one row's records out of the next.
        QTemporaryDir folder;
        const QString utmp = folder.filePath(QStringLiteral("utmp"));
        // With no records this still creates an empty file, so those rows read a file that exists.
        writeRecords(utmp, now, row.records);
        QProcessEnvironment environment;
        if (row.simulate)
            environment.insert(QStringLiteral("KV_SIMULATE_LOGIN"), *row.simulate);
        // The program path comes first, as in a real argument list, and the row's arguments follow
        // it. The lookup captures the file path by reference, so the launch must be used within
        // this pass of the loop.
        const OpenAtLogin::Launch launch{environment, QStringList{QStringLiteral("/usr/bin/korvelo")} + row.arguments, row.registered,
                                         [&] { return LoginRecords::latestLocalLogin(QStringLiteral("photographer"), utmp); }, now};
        EXPECT_EQ(OpenAtLogin::isLoginLaunch(launch), row.atLogin);
    }
}

// A name as long as ut_user leaves no room for a terminator, so a reader that looks for one would
// run on into the next field and return no match.
TEST(OpenAtLogin, AUserFieldWithNoZeroByteIsReadWhole)
{
    QTemporaryDir folder;
    const QString utmp = folder.filePath(QStringLiteral("utmp"));
    const std::string longName(sizeof utmpx::ut_user, 'p');
    // A whole-second time lets the result be compared exactly: the record's 900000 microseconds
    // must be dropped for it to equal the time less 5 seconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    writeRecords(utmp, now, {{longName.c_str(), ":0", 5}});
    EXPECT_EQ(LoginRecords::latestLocalLogin(QString::fromStdString(longName), utmp), now.addSecs(-5));
}

// The first click must create the entry and the second remove it. The toggle starts unchecked only
// if no entry is there beforehand.
TEST(OpenAtLoginToggle, SwitchesTheAutostartEntry)
{
    const QString entry = AutostartEntry::path(OpenAtLogin::entryFileName);
    OpenAtLoginToggle toggle;
    EXPECT_EQ(toggle.toggle()->accessibleName(), QStringLiteral("Open quietly at login (Space Saver in the launcher)"));
    EXPECT_FALSE(toggle.toggle()->isChecked());

    toggle.toggle()->click();
    EXPECT_TRUE(toggle.toggle()->isChecked());
    EXPECT_TRUE(OpenAtLogin::isRegistered());
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The entry has to start the program that is running, which here is the test binary itself.
    EXPECT_EQ(AutostartEntry::enabledProgram(written.readAll()), QCoreApplication::applicationFilePath());

    toggle.toggle()->click();
    EXPECT_FALSE(toggle.toggle()->isChecked());
    EXPECT_FALSE(QFile::exists(entry));
}

// A folder the entry can't be written into: the switch stays off and says why; the next
// change that works clears the sentence. A file in the autostart folder's place stops
// even root.
TEST(OpenAtLoginToggle, AFailureShowsInRedUntilAChangeWorks)
{
    // The folder has to go first, because a file can't be created under a name a folder still
    // holds.
    const QString autostart = QFileInfo(AutostartEntry::path(OpenAtLogin::entryFileName)).path();
    QDir(autostart).removeRecursively();
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    OpenAtLoginToggle toggle;
    toggle.toggle()->click();
    EXPECT_FALSE(toggle.toggle()->isChecked());
    EXPECT_FALSE(toggle.problem().isEmpty());

    // With the blocking file gone nothing is left at that path, so the next click also has to
    // create the folder before it can write the entry.
    ASSERT_TRUE(QFile::remove(autostart));
    toggle.toggle()->click();
    EXPECT_TRUE(toggle.toggle()->isChecked());
    EXPECT_TRUE(toggle.problem().isEmpty());
    // Takes the entry away again, since the test above expects to start without one.
    OpenAtLogin::set(false);
}
