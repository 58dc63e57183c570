#include "Korvelo/Shell/ApplicationBus.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The value of `key` in `group` of a desktop entry's text.
QString entryValue(const QString &text, const QString &group, const QString &key)
{
    bool inGroup = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        else if (inGroup && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

QString desktopEntry()
{
    QFile file(QStringLiteral(KORVELO_SOURCE_DIR "/resources/desktop/") + ApplicationBus::id() + QStringLiteral(".desktop"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The entry is named for the application id, so a launcher that honours D-Bus
// activation reaches the running copy, and it lists the launcher's one action.
TEST(DesktopEntry, IsActivatedOverTheBusAndListsSpaceSaver)
{
    const QString entry = desktopEntry();
    ASSERT_FALSE(entry.isEmpty());
    const QString main = QStringLiteral("Desktop Entry");
    EXPECT_EQ(entryValue(entry, main, QStringLiteral("DBusActivatable")), QStringLiteral("true"));
    EXPECT_EQ(entryValue(entry, main, QStringLiteral("Actions")), ApplicationBus::spaceSaverAction() + QLatin1Char(';'));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Desktop Action space-saver"), QStringLiteral("Name")),
              QStringLiteral("✦ Space Saver"));
}

// Launchers that run the action's command line instead reach the same interface.
TEST(DesktopEntry, TheActionsCommandAsksTheRunningCopyForSpaceSaver)
{
    ApplicationBus owner;
    ASSERT_EQ(owner.claim(), ApplicationBus::Claim::owned);
    QStringList actions;
    QObject::connect(&owner, &ApplicationBus::actionRequested, [&](const QString &name) { actions.append(name); });

    const QStringList command = QProcess::splitCommand(
        entryValue(desktopEntry(), QStringLiteral("Desktop Action space-saver"), QStringLiteral("Exec")));
    ASSERT_FALSE(command.isEmpty());
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(command.first(), command.mid(1));
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(Wait::until([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));

    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(actions, QStringList{ApplicationBus::spaceSaverAction()});
}
