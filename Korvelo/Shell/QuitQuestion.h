#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <QLocale>

#include <optional>

// What a quit asks while work would be lost with the program: backup copies that still
// wait, and uploads under way. Only files waiting for a backup drive that is mounted hold
// a quit up: a drive that is away could not take them anyway, and the queue's journal
// keeps them for the next start. An upload can't be taken up again, so a quit that goes
// ahead cancels it rather than leave a process without windows waiting on the server.
namespace QuitQuestion {

// The answer that lets the quit go ahead; any other answer (Return, or closing the
// question) keeps the program running.
inline constexpr int quitAnyway = 1;

// The question for `waitingOnMountedDrives` files, the count written the user's way
// (1,234 in English); none when nothing waits there or in a self-test run.
std::optional<Alert> ask(int waitingOnMountedDrives, bool selfTestRun, const QLocale &locale = QLocale());
// The question while an upload runs ("Cancel Upload" being quitAnyway); none while none
// does, or in a self-test run.
std::optional<Alert> askAboutUploads(bool uploading, bool selfTestRun);

} // namespace QuitQuestion
