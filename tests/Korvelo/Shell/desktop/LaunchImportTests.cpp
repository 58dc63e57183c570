/*
 * Gives the program a home of its own with a Photo Mechanic 6 database and a partly filled
 * settings file, launches it once and reads the settings back. Both stores are written and their
 * scopes closed before the start, so the launch finds them complete. The result is read only after
 * the program has ended.
 */
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/PM6Fixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"
#include "tests/Korvelo/Shell/desktop/ApplicationIdOwned.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// The real program's first launch beside Photo Mechanic 6's preferences: what the
// photographer already set here survives, what is still unset is carried across.
TEST(LaunchImport, TheFirstLaunchFillsOnlyWhatIsUnsetAndImportsOnce)
{
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    // The default path lies under this process's home, so that prefix is cut and the run's home
    // put in its place: /home/a/x becomes x under the run's home.
    const QString database = run.home() + PM6Settings::defaultPath().mid(QDir::homePath().size());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).path()));
    {
        PM6Fixture::Database preferences(database);
        preferences.createTable();
        preferences.insert(QStringLiteral("PreviewPerformWrap"), PM6Fixture::boolValue(true));
        preferences.insert(QStringLiteral("InfoVariableString"), PM6Fixture::textValue(QStringLiteral("{filename} {iso}")));
    }
    {
        Defaults own(run.settingsFile());
        own.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        // The opposite of the database's true, so a stored false must count as set. infoText stays
        // unset and has to be filled.
        own.setValue(QStringLiteral("wrapAround"), false);
        own.sync();
    }

    QProcess program;
    ASSERT_TRUE(run.start(program));
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));
    ASSERT_TRUE(ProgramRun::terminate(program));

    const Defaults saved(run.settingsFile());
    EXPECT_EQ(saved.boolValue(QStringLiteral("wrapAround")), false);
    EXPECT_EQ(saved.stringValue(QStringLiteral("infoText")), QStringLiteral("{filename} {iso}"));
    EXPECT_EQ(saved.boolValue(QStringLiteral("importedPM6")), true);
}
