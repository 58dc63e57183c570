#include "Platform/Process/LazyModule.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <dlfcn.h>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcModules, "korvelo.modules")

// An installed program loads the installed modules; one run from its build folder, as the
// tests are, the modules built with it, so program and modules always come from one build.
QString modulePath(const char *module)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const bool installed = QFileInfo(program).absolutePath() == QStringLiteral(KORVELO_INSTALLED_BINDIR);
    const QString folder = installed ? QStringLiteral(KORVELO_INSTALLED_MODULES) : QStringLiteral(KORVELO_BUILT_MODULES);
    return folder + QStringLiteral("/lib") + QString::fromLatin1(module) + QStringLiteral(".so");
}

void *handle(const char *module)
{
    static std::mutex guard;
    static QHash<QByteArray, void *> loaded;
    const std::lock_guard lock(guard);
    const auto known = loaded.constFind(module);
    if (known != loaded.cend())
        return *known;
    void *opened = dlopen(QFile::encodeName(modulePath(module)).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!opened)
        qCWarning(lcModules) << "A part of the program is missing:" << dlerror();
    loaded.insert(module, opened);
    return opened;
}

} // namespace

void *LazyModule::entry(const char *module, const char *name)
{
    void *opened = handle(module);
    if (!opened)
        return nullptr;
    void *found = dlsym(opened, name);
    if (!found)
        qCWarning(lcModules) << "The module" << module << "has no" << name;
    return found;
}
