// LoopbackListener's listener through Qt Network, inside the network module (LazyModule),
// which a launch never loads.

#include "Platform/Network/LoopbackListener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

extern "C" LoopbackListener::Listening korveloLoopbackListen(LoopbackListener::Answer answer)
{
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress::LocalHost, 0))
        return {nullptr, 0, listener->errorString()};
    QTcpServer *server = listener.get();
    QObject::connect(server, &QTcpServer::newConnection, server, [server, answer = std::move(answer)] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                // Only the first piece of the request is read; the answer goes at once.
                QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                socket->write(answer(socket->read(16384)));
                // Handed to the system now: the listener's owner may stop waiting with this
                // request, and the listener's sockets go with it.
                socket->flush();
                socket->disconnectFromHost();
            });
        }
    });
    const quint16 port = server->serverPort();
    return {std::move(listener), port, {}};
}
