#pragma once

#include <QObject>

// QCoreApplication::quit() does nothing until exec() runs, yet the launch runs event
// loops of its own (a folder scan's progress) in which a termination signal may be read
// from its pipe. A quit asked for then is kept until the main loop runs, so the orderly
// quit (session saved, writes flushed) is never lost and the process never lingers, not
// even behind an open question.
class DeferredQuit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Quits now when the main loop runs, else as soon as it does.
    void request();
    // Called just before QCoreApplication::exec().
    void mainLoopStarting();

private:
    bool m_running = false;
    bool m_pending = false;
};
