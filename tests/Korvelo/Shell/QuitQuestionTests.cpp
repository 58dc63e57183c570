/*
 * Pins when quitting raises an alert and how it reads: ask gives nothing for a count of zero or
 * when its flag is true, and otherwise an Alert with the count in its message.
 */
#include "Korvelo/Shell/QuitQuestion.h"

#include <gtest/gtest.h>

TEST(QuitQuestion, AsksOnlyWhileFilesWaitForAMountedDriveOutsideSelfTests)
{
    EXPECT_FALSE(QuitQuestion::ask(0, false).has_value());
    EXPECT_FALSE(QuitQuestion::ask(5, true).has_value());
    const std::optional<Alert> asked = QuitQuestion::ask(1, false);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message, QStringLiteral("The backup isn't finished (1 files left)."));
    EXPECT_EQ(asked->informative, QStringLiteral("Quit anyway and it carries on from where it stopped next time "
                                                 "you open Korvelo. Until then those cards aren't safe to format."));
    EXPECT_EQ(asked->buttons, (QStringList{"Keep Running", "Quit Anyway"}));
    // quitAnyway is an index into buttons, so the two must change together.
    EXPECT_EQ(asked->buttons.at(QuitQuestion::quitAnyway), QStringLiteral("Quit Anyway"));
}

TEST(QuitQuestion, WritesTheCountTheUsersWay)
{
    // The locale is passed in, so the comma in 1,234 doesn't depend on the machine.
    const std::optional<Alert> asked = QuitQuestion::ask(1234, false, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message, QStringLiteral("The backup isn't finished (1,234 files left)."));
}
