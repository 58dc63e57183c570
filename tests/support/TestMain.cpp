// Entry point of every test executable. Each process gets its own XDG folders, so no
// test reads or writes a real user's settings, data or caches, and a pinned locale and
// time zone, so results never depend on the machine's language or place. Where it may
// (as root), it also gets a mount namespace of its own: the cards a test mounts are seen
// by it and the programs it starts, never by tests running beside it.
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/OperationQueue.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include <sched.h>
#include <sys/mount.h>

namespace {

// The offscreen platform's own screen is 800 x 600, smaller than any photographer's:
// windows, which open inside their screen, get the desktop screen the Xvfb suites have.
void offscreenDesktop(const QString &root)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString config = root + QStringLiteral("/offscreen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200}]})") < 0)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

void pinEnvironment(const QString &root)
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root));
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qputenv("LANGUAGE", "");
    qputenv("TZ", "UTC");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    offscreenDesktop(root);
}

// Before any thread starts: a process that shares its file-system state with threads
// can't leave its mount namespace.
void privateMounts()
{
    if (unshare(CLONE_NEWNS) == 0)
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    privateMounts();
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/korvelo-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    pinEnvironment(root.path());

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Background work a test left running ends, and the settings a test changed last are
    // written, while the application, the statics they touch and the temporary folders
    // still exist: as the program does at quit. Left to the settings' own static
    // destructor, the write would run after all of them are gone.
    QThreadPool::globalInstance()->waitForDone();
    OperationQueue::finishEveryQueue(std::chrono::seconds(10));
    Defaults::standard().sync();
    return result;
}
