/*
 * Runs the desktop's file miner as a child process with its settings, cache and data kept in a
 * temporary home of its own. The order matters: the folder to index goes into a settings file
 * first, then the environment points the child at it, then the child starts. Control returns from
 * start() only once the miner owns its name on the session bus, or with a reason stored in
 * m_failure.
 */
#include "tests/support/TrackerMiner.h"

#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcessEnvironment>

TrackerMiner::TrackerMiner(QString folder)
    : m_folder(std::move(folder))
{
}

TrackerMiner::~TrackerMiner()
{
    // Waiting here keeps m_home in place while the miner shuts down, since the temporary home is
    // deleted only after this body ends.
    m_miner.terminate();
    m_miner.waitForFinished();
}

QString TrackerMiner::indexableFolder()
{
    QTemporaryDir folder(QStringLiteral("/var/tmp/korvelo-index-XXXXXX"));
    // Without this the folder would be deleted on return, when the local object ends. Nothing here
    // removes it later, so that is left to the caller.
    folder.setAutoRemove(false);
    return folder.path();
}

bool TrackerMiner::start()
{
    // GSettings from a key file of the miner's own: this folder only, at once, unthrottled.
    const QString config = m_home.filePath(QStringLiteral("config"));
    TestFiles::put(config + QStringLiteral("/glib-2.0/settings/keyfile"),
                   QStringLiteral("[org/freedesktop/tracker/miner/files]\n"
                                  "index-recursive-directories=['%1']\n"
                                  "index-single-directories=@as []\n"
                                  "index-applications=false\n"
                                  "initial-sleep=0\n"
                                  "throttle=0\n"
                                  "index-on-battery=true\n"
                                  "index-on-battery-first-time=true\n")
                       .arg(m_folder)
                       .toUtf8());
    // Starting from the test's own environment passes on the session bus address, so the miner
    // registers on the bus that is polled below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    m_miner.setProcessEnvironment(environment);
    m_miner.start(QStringLiteral("/usr/libexec/tracker-miner-fs-3"), {});
    if (!m_miner.waitForStarted()) {
        m_failure = m_miner.errorString();
        return false;
    }
    // A busy machine (a whole suite running at once) can keep a service from its bus
    // name for longer than the usual ten seconds.
    if (!Wait::until([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value(); },
                     std::chrono::seconds(60))) {
        // Reached after 60 seconds, or 300 under the address sanitizer, because Wait::until()
        // multiplies its bound by five there.
        m_failure = QStringLiteral("the miner never took its bus name");
        return false;
    }
    return true;
}
