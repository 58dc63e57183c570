#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"

#include <QPointer>

HostedWindow *MainController::showPanel(const QString &key, const QString &title, QSize size,
                                        const std::function<QWidget *(std::function<void()> close)> &makeView)
{
    if (HostedWindow *kept = panels.value(key)) {
        kept->showWindow();
        return kept;
    }
    // The view may keep its close action after the window is gone: it closes only a window
    // still kept under the key.
    QPointer<MainController> self(this);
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
