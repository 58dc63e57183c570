#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// Takes every key press of the application while it lives, so that no key reaches a menu
// shortcut, the culling keyboard or any view while a new shortcut is being recorded. Each
// press goes to `keyDown`, once; modifier keys pressed alone are swallowed without a
// word, since they are only the start of a shortcut. Key releases pass unchanged.
//
// An event filter on the application object: installed last, it sees keys before every
// other filter there.
//
// Main thread only.
class KeyRecorder : public QObject
{
    Q_OBJECT

public:
    // `keyDown` may delete the recorder.
    explicit KeyRecorder(std::function<void(const QKeyEvent &event)> keyDown, QObject *parent = nullptr);
    ~KeyRecorder() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QKeyEvent &event)> m_keyDown;
};
