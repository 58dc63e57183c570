/*
 * Builds and shows top-level dialogs that take their size from their content. make leaves the
 * dialog hidden and without a parent, so its deletion is up to the caller. present may then be
 * called again and again on the same dialog, with `centre` false to leave it where the user put
 * it.
 */
#include "Korvelo/Shell/FixedWindow.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace FixedWindow {

QDialog *make(const QString &title, QWidget *content)
{
    auto *window = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    window->setAccessibleName(title);
    window->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the dialog at the layout's size hint, so it follows content that grows or shrinks and
    // can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    window->adjustSize();
    return window;
}

void present(QDialog *window, bool centre)
{
    if (centre) {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace FixedWindow
