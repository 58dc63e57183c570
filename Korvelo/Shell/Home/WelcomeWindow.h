#pragma once

#include <functional>

class QDialog;

// The welcome window: shown by itself on the first ordinary launch on an account
// ("welcomeShown"), and again from Help › Welcome to Korvelo. One window for the whole
// process; closing only hides it. Main thread only.
namespace WelcomeWindow {

// Shows the window unless "welcomeShown" is true, which it sets first. True when shown.
bool showIfFirstOpen(std::function<void()> afterGetStarted);

// Brings the window to the front, making it on first use. "Get Started" (or Return)
// closes it and then runs `afterGetStarted` (the launch's next offer); the close box only
// closes it.
void show(std::function<void()> afterGetStarted);

// The window, none until first shown.
QDialog *window();

} // namespace WelcomeWindow
