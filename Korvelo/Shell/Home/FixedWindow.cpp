/*
 * Builds dialogs fitted to their content and brings them forward once no modal question is in the
 * way. make parents the dialog to the main window and leaves it hidden; present hands the placing
 * and showing to AfterModal.
 */
#include "Korvelo/Shell/Home/FixedWindow.h"

#include "Korvelo/Common/Windows/AfterModal.h"
#include "Korvelo/Common/Windows/DialogOwner.h"
#include "Korvelo/Common/Windows/WindowPlacement.h"

#include <QDialog>
#include <QVBoxLayout>

namespace FixedWindow {

QDialog *make(const QString &title, QWidget *content)
{
    auto *window = new QDialog(DialogOwner::mainWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    window->setAccessibleName(title);
    window->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    window->adjustSize();
    return window;
}

void present(QDialog *window, bool centre)
{
    // Placing waits inside the callback as well, so the size used is the one the window has when
    // it is shown.
    AfterModal::run(window, [window, centre] {
        if (centre)
            WindowPlacement::place(*window, window->size(), std::nullopt);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace FixedWindow
