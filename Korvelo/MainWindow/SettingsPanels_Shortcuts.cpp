#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"

#include <QMainWindow>
#include <QMenuBar>

void MainController::showShortcuts()
{
    // menuWidget(), not menuBar(), which would make an empty bar when there is none.
    auto *menu = qobject_cast<QMenuBar *>(window()->menuWidget());
    showPanel(QStringLiteral("shortcuts"), tr("Keyboard Shortcuts"), QSize(760, 560), [menu](std::function<void()> close) {
        return new KeyboardShortcutsView(menu, std::move(close), true);
    });
}
