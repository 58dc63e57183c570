#pragma once

#include <QSize>
#include <QString>

#include <functional>

class HostedWindow;
class QWidget;

// The tool windows kept by a short key, made at the first asking and brought forward after.
class PanelShowing
{
public:
    virtual ~PanelShowing() = default;

    // `makeView` gets the action that closes the panel.
    virtual HostedWindow *showPanel(const QString &key, const QString &title, QSize size,
                                    const std::function<QWidget *(std::function<void()> close)> &makeView) = 0;
    // The panel open under `key`, or none.
    virtual HostedWindow *openPanel(const QString &key) const = 0;
    // The panel kept under `key` stays above the other windows and hides while another
    // application is active.
    virtual void floatOverSheet(const QString &key) = 0;
};
