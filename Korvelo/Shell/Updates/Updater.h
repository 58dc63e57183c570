#pragma once

#include <QString>

#include <optional>

class UpdateChecker;

// The program's one update checker, made by whichever of start() and checkNow() comes
// first and kept until the process ends. Main thread only.
namespace Updater {

// Why a build that ships `shippedFeed` checks for no updates: one that ships none was
// installed by the package manager, which brings its updates. None when it checks.
std::optional<QString> whyNoChecks(const QString &shippedFeed);

// Starts the daily checks (the launch step of every run that is no self-test run); none
// in a build that ships no feed.
void start();
// "Check for Updates...": a check the user asked for, starting the checker first when
// this run has none; nothing in a build that ships no feed, whose item is greyed.
void checkNow();

// The checker, none before the first start() or checkNow().
UpdateChecker *checker();

} // namespace Updater
