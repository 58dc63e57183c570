/*
 * Stores a password for each of two connections, reads both back, then checks that an empty and an
 * absent password both leave nothing to read. The helpers turn the callback interface into plain
 * return values by waiting until the callback has filled a local variable.
 */
#include "KorveloCore/Delivery/UploadKeychain.h"

#include "tests/support/TestSecretService.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

// Upload passwords in a real Secret Service on the test's own session bus.
namespace {

std::optional<QString> stored(const UploadConnection &connection)
{
    // The outer optional says whether the callback has run, the inner one whether a password
    // exists, so the answer "no password" also ends the wait.
    std::optional<std::optional<QString>> answer;
    UploadKeychain::password(connection, [&](std::optional<QString> password) { answer = password; });
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

bool setUploadPassword(const std::optional<QString> &password, const UploadConnection &connection)
{
    std::optional<bool> answer;
    UploadKeychain::setPassword(password, connection, [&](bool succeeded) { answer = succeeded; });
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(false);
}

} // namespace

TEST(UploadKeychain, EachConnectionKeepsItsOwnPasswordAndNoneOrEmptyLeavesNoItem)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    // Two default-made connections must count as different ones, or the second password would
    // replace the first.
    const UploadConnection first;
    const UploadConnection second;
    EXPECT_TRUE(setUploadPassword(QStringLiteral("pa\"ss\\wörd"), first));
    EXPECT_TRUE(setUploadPassword(QStringLiteral("other"), second));
    EXPECT_EQ(stored(first), QStringLiteral("pa\"ss\\wörd"));
    EXPECT_EQ(stored(second), QStringLiteral("other"));

    EXPECT_TRUE(setUploadPassword(QString(), first));
    EXPECT_EQ(stored(first), std::nullopt);
    EXPECT_TRUE(setUploadPassword(std::nullopt, second));
    EXPECT_EQ(stored(second), std::nullopt);
}
