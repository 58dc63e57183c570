#pragma once

#include <functional>

class QObject;

// Work that must not run under a modal window: a question the user is answering stays
// the one in front, and what arrived meanwhile follows once it is answered.
//
// Main thread only.
namespace AfterModal {

// Runs `work` now when no modal window stands; otherwise from the event loop once the
// modal window goes (and after any that takes its place). Dropped with `context`.
void run(QObject *context, std::function<void()> work);

} // namespace AfterModal
