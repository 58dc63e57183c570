#include "Platform/Desktop/Keyring.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/TestSecretService.h"

#include <gtest/gtest.h>

// Whoever would replace a missing item must know it is missing, not merely out of reach.
namespace {

const QString service = QStringLiteral("org.korvelo.tests.keyring");
const QString account = QStringLiteral("lookup");

} // namespace

// Ctest runs each case in a process of its own; run together, this case comes first, so
// the bus it points at is the first its keyring calls reach.
TEST(Keyring, NoKeyringWithinReachIsNotNoSuchItem)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const Keyring::Lookup answer = Keyring::lookUpNow(service, account);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_EQ(answer.outcome, Keyring::Lookup::Outcome::unavailable);
}

TEST(Keyring, ALookupTellsAnItemFromNoSuchItem)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    EXPECT_EQ(Keyring::lookUpNow(service, account).outcome, Keyring::Lookup::Outcome::noItem);
    ASSERT_TRUE(Keyring::storeNow(service, account, QStringLiteral("kept")));
    const Keyring::Lookup found = Keyring::lookUpNow(service, account);
    EXPECT_EQ(found.outcome, Keyring::Lookup::Outcome::found);
    EXPECT_EQ(found.password, QStringLiteral("kept"));
    EXPECT_EQ(Keyring::readNow(service, account), QStringLiteral("kept"));
    EXPECT_TRUE(Keyring::storeNow(service, account, std::nullopt));
    EXPECT_EQ(Keyring::readNow(service, account), std::nullopt);
}

// A locked keyring whose password prompt is refused shows none of its items, but the item
// is there all the same: a caller that took it for missing would replace it.
TEST(Keyring, ALockedKeyringWhosePromptIsRefusedIsNotNoSuchItem)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    ASSERT_TRUE(Keyring::storeNow(service, account, QStringLiteral("kept")));
    ASSERT_TRUE(keyring.lock(TestSecretService::PasswordPrompt::refused));
    EXPECT_EQ(Keyring::lookUpNow(service, account).outcome, Keyring::Lookup::Outcome::locked);
    EXPECT_EQ(Keyring::readNow(service, account), std::nullopt);
    EXPECT_EQ(Keyring::lookUpNow(service, QStringLiteral("never stored")).outcome, Keyring::Lookup::Outcome::noItem);
}

// A keyring that took the question and keeps quiet (its first-use prompt left open) is
// given up after the set wait, and its late answers, once it goes on, reach nobody.
TEST(Keyring, AKeyringThatDoesNotAnswerIsGivenUpAfterTheSetWait)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    Defaults::standard().setValue(QStringLiteral("keyringWaitSeconds"), 1);
    EXPECT_EQ(Keyring::answerLimit(), std::chrono::seconds(1));
    keyring.stall();
    EXPECT_EQ(Keyring::lookUpNow(service, account).outcome, Keyring::Lookup::Outcome::noAnswer);
    EXPECT_FALSE(Keyring::storeNow(service, account, QStringLiteral("kept")));
    EXPECT_EQ(Keyring::readNow(service, account), std::nullopt);

    // Back to the usual wait: the questions left waiting are answered first.
    Defaults::standard().remove(QStringLiteral("keyringWaitSeconds"));
    keyring.resume();
    ASSERT_TRUE(Keyring::storeNow(service, account, QStringLiteral("kept")));
    EXPECT_EQ(Keyring::readNow(service, account), QStringLiteral("kept"));
}
