/*
 * Each function turns the state at quit time into an alert, or into none when the quit may go
 * ahead unasked. In both button lists the button that keeps the program running comes first and
 * the one that ends it second, at index 1, the value of quitAnyway.
 */
#include "Korvelo/Shell/QuitQuestion.h"

namespace QuitQuestion {

std::optional<Alert> ask(int waitingOnMountedDrives, bool selfTestRun, const QLocale &locale)
{
    // The self-test flag wins over the count: ask(5, true, locale) gives no question, just as
    // ask(0, false, locale) does.
    if (waitingOnMountedDrives < 1 || selfTestRun)
        return std::nullopt;
    return Alert{
        QStringLiteral("The backup isn't finished (") + locale.toString(waitingOnMountedDrives)
            + QStringLiteral(" files left)."),
        QStringLiteral("Quit anyway and it carries on from where it stopped next time you open Korvelo. "
                       "Until then those cards aren't safe to format."),
        {QStringLiteral("Keep Running"), QStringLiteral("Quit Anyway")},
    };
}

std::optional<Alert> askAboutUploads(bool uploading, bool selfTestRun)
{
    if (!uploading || selfTestRun)
        return std::nullopt;
    return Alert{
        QStringLiteral("An upload is still running"),
        QStringLiteral("Cancel Upload ends it and quits: the files already in place stay on the server, and the part of "
                       "the file under way is removed from it. Keep Running lets it finish."),
        {QStringLiteral("Keep Running"), QStringLiteral("Cancel Upload")},
    };
}

} // namespace QuitQuestion
