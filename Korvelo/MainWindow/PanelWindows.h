#pragma once

#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class HostedWindow;
class QWidget;

// The tool windows the main window keeps by a short key: made at the first asking and
// brought forward after, some floated over the sheet. The windows are kept in the
// controller's `panels`: the controller deletes those still open when it goes.
//
// Threads: main thread only.
class PanelWindows : public QObject, public PanelShowing
{
    Q_OBJECT

public:
    // The tool windows kept by a short key, each deleted when it closes: asking again makes
    // a fresh one, whose frame comes back from its saved place.
    QHash<QString, HostedWindow *> panels;

    // Brings the panel kept under `key` forward as it was left, or makes it: `makeView`
    // gets the action that closes the panel; its frame is saved as "KV" followed by `key`.
    HostedWindow *showPanel(const QString &key, const QString &title, QSize size,
                            const std::function<QWidget *(std::function<void()> close)> &makeView) override;
    HostedWindow *openPanel(const QString &key) const override { return panels.value(key); }
    // The panel kept under `key` stays above the other windows and hides while another
    // application is active.
    void floatOverSheet(const QString &key) override;
};
