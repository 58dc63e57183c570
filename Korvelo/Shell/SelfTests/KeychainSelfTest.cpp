/*
 * Stores one password for a test account, overwrites it with another, reads it back, removes it
 * and looks once more. Each call starts inside the previous call's answer, and the lambdas share
 * one Result through a shared_ptr. The chain goes on after a failed step, so `finished` gets all
 * four answers.
 */
#include "Korvelo/Shell/SelfTests/KeychainSelfTest.h"

#include "KorveloCore/Support/MailKeychain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace KeychainSelfTest {

namespace {

// An address at the reserved example domain, never a real account.
const QString account = QStringLiteral("keyring-check@example.com");
const QString firstPassword = QStringLiteral("abcd efgh ijkl mnop");
// Differs from the first password, so reading it back proves the overwriting and not just the
// first save.
const QString secondPassword = QStringLiteral("orange-lanterns");

QString word(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString Result::line() const
{
    return QStringLiteral("keychaintest: saved %1, saved again %2, read back %3, removed %4")
        .arg(word(saved), word(savedAgain), word(readBack), word(removed));
}

void run(std::function<void(const Result &)> finished)
{
    // The steps follow one another through the keyring's answers.
    auto result = std::make_shared<Result>();
    MailKeychain::setPassword(firstPassword, account, [=](bool saved) {
        result->saved = saved;
        MailKeychain::setPassword(secondPassword, account, [=](bool savedAgain) {
            result->savedAgain = savedAgain;
            MailKeychain::password(account, [=](const std::optional<QString> &read) {
                // An empty optional never equals a string, so a missing entry counts as not read
                // back.
                result->readBack = read == secondPassword;
                MailKeychain::setPassword(std::nullopt, account, [=](bool) {
                    MailKeychain::password(account, [=](const std::optional<QString> &left) {
                        result->removed = !left;
                        finished(*result);
                    });
                });
            });
        });
    });
}

void runAndExit()
{
    run([](const Result &result) {
        std::printf("%s\n", qPrintable(result.line()));
        // std::_Exit may leave stdio buffers unwritten, so the line has to be flushed first.
        std::fflush(stdout);
        std::_Exit(result.passed() ? EXIT_SUCCESS : EXIT_FAILURE);
    });
}

} // namespace KeychainSelfTest
