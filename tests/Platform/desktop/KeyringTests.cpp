#include "Platform/Keyring.h"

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
