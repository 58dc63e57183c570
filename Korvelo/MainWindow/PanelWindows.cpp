#include "Korvelo/MainWindow/PanelWindows.h"

#include "Korvelo/Common/Windows/HostedWindow.h"

#include <QGuiApplication>
#include <QPointer>

HostedWindow *PanelWindows::showPanel(const QString &key, const QString &title, QSize size,
                                      const std::function<QWidget *(std::function<void()> close)> &makeView)
{
    if (HostedWindow *kept = panels.value(key)) {
        kept->showWindow();
        return kept;
    }
    // The view may keep its close action after the window is gone: it closes only a window
    // still kept under the key.
    QPointer<PanelWindows> self(this);
    auto close = [self, key] {
        if (self)
            if (HostedWindow *window = self->panels.value(key))
                window->close();
    };
    auto *window = new HostedWindow(title, size, QStringLiteral("KV") + key, makeView(close));
    window->onClose = [self, key] {
        if (!self)
            return;
        if (HostedWindow *closed = self->panels.take(key))
            closed->deleteLater();
    };
    panels.insert(key, window);
    window->showWindow();
    return window;
}

void PanelWindows::floatOverSheet(const QString &key)
{
    HostedWindow *window = panels.value(key);
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags unmaps the window: it is shown again at once.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setWindowFlag(Qt::Tool, true);
    window->showWindow();
    // Out of the way while the user works in another application, back when they return.
    QPointer<HostedWindow> floating(window);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, window, [floating](Qt::ApplicationState state) {
        if (!floating)
            return;
        if (state == Qt::ApplicationActive && floating->property("hiddenWhileInactive").toBool()) {
            floating->setProperty("hiddenWhileInactive", false);
            floating->show();
        } else if (state != Qt::ApplicationActive && floating->isVisible()) {
            floating->setProperty("hiddenWhileInactive", true);
            floating->hide();
        }
    });
}
