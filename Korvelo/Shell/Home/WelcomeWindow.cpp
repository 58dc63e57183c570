#include "Korvelo/Shell/Home/WelcomeWindow.h"

#include "Korvelo/Shell/Home/FixedWindow.h"
#include "Korvelo/Shell/Home/WelcomeView.h"
#include "Platform/Settings/Defaults.h"

#include <QDialog>
#include <QPointer>

namespace WelcomeWindow {

namespace {

// Made again should the main window it belongs to go (a test run makes several).
QPointer<QDialog> theWindow;
std::function<void()> theNext;

} // namespace

bool showIfFirstOpen(std::function<void()> afterGetStarted)
{
    const QString shown = QStringLiteral("welcomeShown");
    if (Defaults::standard().boolValue(shown).value_or(false))
        return false;
    // Noted before anything shows: a crash while the window is open must not bring it
    // back at every launch.
    Defaults::standard().setValue(shown, true);
    show(std::move(afterGetStarted));
    return true;
}

void show(std::function<void()> afterGetStarted)
{
    theNext = std::move(afterGetStarted);
    if (theWindow) {
        FixedWindow::present(theWindow, false);
        return;
    }
    auto *view = new WelcomeView([] {
        theWindow->hide();
        if (theNext)
            theNext();
    });
    theWindow = FixedWindow::make(QObject::tr("Welcome"), view);
    FixedWindow::present(theWindow, true);
}

QDialog *window()
{
    return theWindow;
}

} // namespace WelcomeWindow
