/*
 * Starts a sound daemon on a free loopback port and, once it runs, points this process at it
 * through PULSE_SERVER until destruction.
 */
#include "tests/support/TestSoundServer.h"

#include <QProcessEnvironment>

TestSoundServer::TestSoundServer()
{
    // Only the daemon's environment has these four variables moved to the temporary folder; the
    // test process keeps its own values.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *key : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH"})
        environment.insert(QString::fromLatin1(key), m_home.path());
    m_daemon.setEnvironment(environment);
    const int port = LoopbackDaemon::freePort();
    const QStringList arguments{"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                "--log-level=error", "-L", "module-null-sink", "-L",
                                QStringLiteral("module-native-protocol-tcp listen=127.0.0.1 port=%1 auth-anonymous=1").arg(port)};
    if (m_daemon.start(QStringLiteral("/usr/bin/pulseaudio"), arguments, port))
        qputenv("PULSE_SERVER", QStringLiteral("tcp:127.0.0.1:%1").arg(port).toUtf8());
}

TestSoundServer::~TestSoundServer()
{
    qunsetenv("PULSE_SERVER");
}
