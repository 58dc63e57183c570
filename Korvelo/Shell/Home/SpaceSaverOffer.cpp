/*
 * Shows the Space Saver offer in one window that is kept and used again. showIfNotOffered guards
 * the automatic offer, while show always brings the window up, centring it only when newly made.
 */
#include "Korvelo/Shell/Home/SpaceSaverOffer.h"

#include "Korvelo/Shell/Home/FixedWindow.h"
#include "Korvelo/Shell/Launch/OpenAtLogin.h"
#include "Korvelo/Shell/Home/SpaceSaverOfferView.h"
#include "Platform/Settings/Defaults.h"

#include <QDialog>
#include <QPointer>

namespace SpaceSaverOffer {

namespace {

// Made again should the main window it belongs to go (a test run makes several).
QPointer<QDialog> theWindow;

} // namespace

void showIfNotOffered()
{
    const QString offered = QStringLiteral("spaceSaverOffered");
    if (Defaults::standard().boolValue(offered).value_or(false))
        return;
    // Recorded before the login check, so a user already registered then is not offered it later
    // either.
    Defaults::standard().setValue(offered, true);
    if (OpenAtLogin::isRegistered())
        return;
    show();
}

void show()
{
    if (theWindow) {
        FixedWindow::present(theWindow, false);
        return;
    }
    // The window does not exist yet here; the callback reads theWindow when it is called, by which
    // time it is set.
    auto *view = new SpaceSaverOfferView([] { theWindow->hide(); });
    theWindow = FixedWindow::make(QObject::tr("Space Saver"), view);
    FixedWindow::present(theWindow, true);
}

QDialog *window()
{
    return theWindow;
}

} // namespace SpaceSaverOffer
