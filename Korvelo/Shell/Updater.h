#pragma once

class UpdateChecker;

// The program's one update checker, made by whichever of start() and checkNow() comes
// first and kept until the process ends. Main thread only.
namespace Updater {

// Starts the daily checks (the launch step of every run that is no self-test run).
void start();
// "Check for Updates...": a check the user asked for, starting the checker first when
// this run has none.
void checkNow();

// The checker, none before the first start() or checkNow().
UpdateChecker *checker();

} // namespace Updater
