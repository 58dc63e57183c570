#pragma once

#include <QStringList>

// The command-line options that start a built-in self-test. One list decides everywhere
// whether a run is a self-test run: at start-up (no key monitor, no mount handling, no
// housekeeping, never quiet), when quitting (no backup question) and when saving the
// session (a self-test's throw-away tabs never replace the user's). "--makefolders" and
// "--forgettestprojects" are self-tests although their names don't end in "test".
namespace SelfTestOptions {

// The 33 options, exactly as typed on the command line.
const QStringList &all();

// Whether any argument after the program's path (arguments[0]) is exactly one of them.
bool isSelfTestRun(const QStringList &arguments);

} // namespace SelfTestOptions
