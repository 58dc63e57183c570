/*
 * Makes the checker on first use and starts its daily checks in the same step, so repeated calls
 * never start them twice.
 */
#include "Korvelo/Shell/Updater.h"

#include "Korvelo/Shell/UpdateChecker.h"

namespace Updater {

namespace {

UpdateChecker *theChecker = nullptr;

UpdateChecker &ensureChecker()
{
    if (!theChecker) {
        theChecker = new UpdateChecker;
        theChecker->startDailyChecks();
    }
    return *theChecker;
}

} // namespace

void start()
{
    ensureChecker();
}

void checkNow()
{
    ensureChecker().check(true);
}

UpdateChecker *checker()
{
    return theChecker;
}

} // namespace Updater
