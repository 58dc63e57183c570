#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A listener on 127.0.0.1, for a browser's redirect back to the program, inside the network
// module (LazyModule) with the rest of Qt Network, which no launch needs. It belongs to
// the thread that opened it, whose event loop runs it; it stops listening when deleted.
namespace LoopbackListener {

// Answers the first piece (up to 16 KB) of each request with what `answer` makes of it,
// then closes that connection.
using Answer = std::function<QByteArray(const QByteArray &request)>;

struct Listening
{
    std::unique_ptr<QObject> listener; // null when it couldn't listen
    quint16 port = 0;
    QString error; // why it couldn't listen
};

Listening listen(Answer answer);

} // namespace LoopbackListener
