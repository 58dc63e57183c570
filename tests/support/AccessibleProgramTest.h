#pragma once

#include "Platform/Settings/Defaults.h"
#include "tests/support/AtspiDriver.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

// A test of the real program driven from outside over AT-SPI (AtspiDriver): its
// accessible tree published whatever the desktop's setting, folders opened one by one
// without the question, the first launch's welcome already seen (no window over the ones
// a test clicks in). Settings written to `settings` before start() are what it reads.
class AccessibleProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        run.setVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        // The first launch's welcome, or else the Space Saver offer, would stand over the
        // windows the test clicks in.
        settings.setValue(QStringLiteral("welcomeShown"), true);
        settings.setValue(QStringLiteral("spaceSaverOffered"), true);
        settings.sync();
    }
    // A program a failed case left running is ended with it.
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
            ProgramRun::terminate(program);
    }

    // Starts the program and presses the menu item `item` once the program answers.
    bool startAndChoose(const QString &item)
    {
        return run.start(program)
            && Wait::until([&] { return AtspiDriver::press(QStringLiteral("menu item"), item); }, ProgramRun::startUp);
    }

    // Presses as soon as the accessible is there (a window or page still opening).
    static bool pressWhenThere(const QString &role, const QString &name)
    {
        return Wait::until([&] { return AtspiDriver::press(role, name); }, patience);
    }

    // Whether something of `role` shows `wanted` as its name or text before long.
    static bool shows(const QString &role, const QString &wanted)
    {
        return Wait::until([&] {
            const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
            return all && AtspiDriver::holds(*all, role, wanted);
        }, patience);
    }

    // Whether the shown accessible of that role and name is in `state` before long.
    static bool isIn(const QString &role, const QString &name, const QString &state)
    {
        return Wait::until([&] {
            const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
            const std::optional<AtspiDriver::Accessible> found = all ? AtspiDriver::find(*all, role, name) : std::nullopt;
            return found && found->states.contains(state);
        }, patience);
    }

    // How long the program may take to show what a step brings: each reading of the
    // whole tree costs a moment, and a loaded test machine makes it several.
    static constexpr auto patience = ProgramRun::startUp;

    // Everything the program shows, for a failure's message.
    static std::string everythingShown()
    {
        QStringList lines;
        for (const AtspiDriver::Accessible &each : AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>()))
            lines.append(each.role + u'\t' + each.name + u'\t' + each.text);
        return lines.join(u'\n').toStdString();
    }

    Defaults saved() const { return Defaults(run.settingsFile()); }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    Defaults settings{run.settingsFile()};
    QProcess program;
};
