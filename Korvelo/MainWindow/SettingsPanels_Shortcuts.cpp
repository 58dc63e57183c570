/*
 * Opens the keyboard shortcuts panel, filled from the main window's menu bar.
 */
#include "Korvelo/MainWindow/SettingsPanels.h"

#include "Korvelo/KeyboardShortcuts/KeyboardShortcutsView.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"

#include <QMainWindow>
#include <QMenuBar>

void SettingsPanels::showShortcuts()
{
    // menuWidget(), not menuBar(), which would make an empty bar when there is none.
    auto *menu = qobject_cast<QMenuBar *>(m_neighbours.window.window()->menuWidget());
    // The bar's pointer is captured by value, as the view is made in the callback; it is null when
    // the window's menu widget is missing or no QMenuBar.
    m_neighbours.panels.showPanel(QStringLiteral("shortcuts"), tr("Keyboard Shortcuts"), QSize(760, 560),
                                  [menu](std::function<void()> close) {
                                      return new KeyboardShortcutsView(menu, std::move(close), true);
                                  });
}
