#pragma once

#include "tests/support/LoopbackDaemon.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// Google's endpoints played by tests/support/fake-google.py on a free loopback port, and
// the settings pointed at it for as long as the object lives, with its client kept in the
// keyring (which must run before it is made). See the script for what it answers. Check
// isRunning() and skip with reason().
class FakeGoogle
{
public:
    FakeGoogle();
    ~FakeGoogle();

    bool isRunning() const { return m_daemon.isRunning(); }
    const QString &reason() const { return m_daemon.reason(); }

    // The address the fake's accounts sign in as.
    static inline const QString email = QStringLiteral("Anna@Gmail.com");

    // Replaces the answer of "token", "userinfo" or "send".
    void answer(const QString &endpoint, int status, const QByteArray &body);
    // Every request so far: "GET /path Authorization", "POST /path Authorization Type",
    // and for the token endpoint a line "form {...}" with its fields.
    QStringList requests() const;
    // The Gmail uploads so far, byte for byte.
    QList<QByteArray> sent() const;

private:
    QTemporaryDir m_work;
    int m_port = 0;
    LoopbackDaemon m_daemon;
};
