/*
 * Creates the one checker on first need and starts its daily timer in the same step, so later
 * calls cannot start it twice.
 */
#include "Korvelo/Shell/Updates/Updater.h"

#include "Korvelo/Shell/Updates/UpdateChecker.h"

namespace Updater {

namespace {

UpdateChecker *theChecker = nullptr;

bool checks()
{
    // Goes by the shipped feed, not feedAddress(): a test feed alone turns no checks on.
    return !whyNoChecks(UpdateChecker::shippedFeed());
}

UpdateChecker &ensureChecker()
{
    if (!theChecker) {
        theChecker = new UpdateChecker;
        theChecker->startDailyChecks();
    }
    return *theChecker;
}

} // namespace

std::optional<QString> whyNoChecks(const QString &shippedFeed)
{
    if (!shippedFeed.isEmpty())
        return std::nullopt;
    return QStringLiteral("Korvelo's updates come from the package manager that installed it.");
}

void start()
{
    if (checks())
        ensureChecker();
}

void checkNow()
{
    if (checks())
        ensureChecker().check(true);
}

UpdateChecker *checker()
{
    return theChecker;
}

} // namespace Updater
