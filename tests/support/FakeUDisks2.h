#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A stand-in for UDisks2 (tests/support/fake-udisks2.py) on a bus of the test's own, which
// becomes this process's system bus: the program's calls to LoopSetup, Mount, Unmount and
// Delete are answered and logged, and nothing on the machine is mounted. Made before the
// process first asks for its system bus. Where the bus or the service can't start,
// isRunning() is false and reason() says why, for GTEST_SKIP. Stopped when destroyed.
class FakeUDisks2
{
public:
    enum class Mounts { allowed, refused };

    explicit FakeUDisks2(Mounts mounts = Mounts::allowed);
    ~FakeUDisks2();
    FakeUDisks2(const FakeUDisks2 &) = delete;
    FakeUDisks2 &operator=(const FakeUDisks2 &) = delete;

    bool isRunning() const { return m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }

    // Where its mounts are made: one folder a mounted image, named after the image file.
    QString mediaFolder() const { return m_work.filePath(QStringLiteral("media")); }
    // The calls it answered, oldest first: "call" names the method, with what it was given.
    QList<QJsonObject> calls() const;

private:
    QTemporaryDir m_work;
    QProcess m_bus;
    QProcess m_service;
    QString m_reason;
};
