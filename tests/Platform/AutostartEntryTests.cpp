/*
 * Reads desktop entry texts and checks which program, if any, each one would start at login. The
 * first test parses hand-written texts, the second parses a text built by the code under test, and
 * the third writes an entry to disk, asks about it and removes it. The parser works on bytes
 * alone, so only the last test touches a file.
 */
#include "Platform/Desktop/AutostartEntry.h"

#include "Platform/Errors/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AutostartEntry, TheProgramStartedOnlyWhenTheEntryIsEnabled)
{
    const struct
    {
        const char *name;
        QByteArray contents;
        // Holds nullopt where the entry starts nothing, whether it is switched off, has no Exec in
        // the right group or can't be parsed.
        std::optional<QString> program;
    } cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nExec=/usr/bin/korvelo --login-launch\n", QStringLiteral("/usr/bin/korvelo")},
        {"quoted with blanks", "[Desktop Entry]\nExec=\"/opt/my apps/korvelo\" --login-launch\n", QStringLiteral("/opt/my apps/korvelo")},
        {"hidden", "[Desktop Entry]\nExec=/usr/bin/korvelo\nHidden=true\n", std::nullopt},
        {"switched off in GNOME", "[Desktop Entry]\nExec=/usr/bin/korvelo\nX-GNOME-Autostart-enabled=false\n", std::nullopt},
        {"switched on in GNOME", "[Desktop Entry]\nExec=/usr/bin/korvelo\nX-GNOME-Autostart-enabled=true\n", QStringLiteral("/usr/bin/korvelo")},
        {"hidden in another group", "[Desktop Entry]\nExec=/usr/bin/korvelo\n[Desktop Action x]\nHidden=true\n", QStringLiteral("/usr/bin/korvelo")},
        {"no Exec", "[Desktop Entry]\nType=Application\n", std::nullopt},
        {"no group", "Exec=/usr/bin/korvelo\n", std::nullopt},
        {"unclosed quote", "[Desktop Entry]\nExec=\"/usr/bin/korvelo\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AutostartEntry::enabledProgram(row.contents), row.program);
    }
}

// Whatever the path holds, the entry it writes names that very program again.
TEST(AutostartEntry, WrittenEntriesNameTheirProgram)
{
    // The second path has blanks, double quotes, a dollar sign, backticks and a backslash, which
    // Exec can carry only quoted and escaped. Escaping in the writer and unescaping in the parser
    // must therefore mirror each other.
    for (const QString program : {QStringLiteral("/usr/bin/korvelo"), QStringLiteral("/opt/a \"b\" $c `d` \\e/korvelo")}) {
        SCOPED_TRACE(program.toStdString());
        const QByteArray contents = AutostartEntry::contents(QStringLiteral("Korvelo"), program, {QStringLiteral("--login-launch")});
        EXPECT_EQ(AutostartEntry::enabledProgram(contents), program);
    }
}

TEST(AutostartEntry, WriteAndRemove)
{
    const QString name = QStringLiteral("autostart-entry-test.desktop");
    const QString program = QStringLiteral("/usr/bin/korvelo");
    AutostartEntry::write(name, AutostartEntry::contents(QStringLiteral("Korvelo"), program, {}));
    EXPECT_TRUE(QFile::exists(AutostartEntry::path(name)));
    EXPECT_TRUE(AutostartEntry::isEnabled(name, program));
    // The entry is on disk and enabled here, so this answer comes from comparing the program and
    // not from the file's presence.
    EXPECT_FALSE(AutostartEntry::isEnabled(name, QStringLiteral("/usr/bin/other")));
    AutostartEntry::remove(name);
    EXPECT_FALSE(QFile::exists(AutostartEntry::path(name)));
    EXPECT_FALSE(AutostartEntry::isEnabled(name, program));
    EXPECT_NO_THROW(AutostartEntry::remove(name)); // already gone
}
