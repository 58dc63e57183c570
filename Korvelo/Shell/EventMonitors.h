#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class MainController;
class QKeyEvent;
class QMouseEvent;
class QWidget;

// The application's event monitors: one event filter on the application object that sees
// every key and mouse event of every window before the window does.
// - Key-downs of the main window and the preview window go to the culling keyboard
//   (MainController::handleKey). A key it takes is taken at the shortcut-override stage,
//   so no menu shortcut fires first, and the key press that follows is swallowed: the key
//   acts once. Keys of other windows, and keys it declines, are delivered unchanged.
// - Key releases and modifier changes go to the controller, and are always delivered.
// - A Meta-click (the Linux desktop's Control-click) becomes a right-click everywhere:
//   a right-button press and a context-menu event at the same place.
// The controller is held weakly: once it is gone every event passes unchanged.
//
// Main thread only.
class EventMonitors : public QObject
{
    Q_OBJECT

public:
    // `keys`: key-downs go to the culling keyboard (self-test runs leave them to the
    // windows). Installs itself on the application object, for the life of the process.
    EventMonitors(MainController &main, bool keys, QObject *parent = nullptr);
    ~EventMonitors() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A key press or its shortcut override; true when the culling keyboard took it.
    bool keyDown(QWidget *widget, QKeyEvent *event);
    // Shift, Ctrl, Alt or Meta went down or up.
    void modifierKey(QKeyEvent *event, bool pressed);
    // True when the press became a right-click.
    bool metaClick(QWidget *widget, QMouseEvent *event);
    bool rightRelease(QWidget *widget, QMouseEvent *event);

    // The key press a shortcut override asked about, and whether it was taken.
    struct Asked
    {
        int key = 0;
        quint64 timestamp = 0;
        bool taken = false;
    };

    QPointer<MainController> m_main;
    const bool m_keys;
    std::optional<Asked> m_asked;
    // The widget whose Meta-press became a right press: its left release becomes a right one.
    QPointer<QWidget> m_rightPressed;
};
