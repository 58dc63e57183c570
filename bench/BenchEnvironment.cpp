// Every benchmark process gets its own settings, data and cache folders before main()
// runs, so no benchmark reads or writes a real user's settings, thumbnails or support
// folder (the lazily resolved folders see these on first use).
#include <QDir>
#include <QTemporaryDir>

namespace {

struct BenchEnvironment
{
    BenchEnvironment()
    {
        if (!root.isValid())
            return;
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = root.filePath(QLatin1String(name));
            QDir().mkpath(folder);
            qputenv(name, QFile::encodeName(folder));
        }
    }
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/korvelo-bench-env-XXXXXX")};
};

const BenchEnvironment environment;

} // namespace
