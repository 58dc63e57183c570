#include "KorveloCore/Media360/MediaModule.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <dlfcn.h>

namespace {

Q_LOGGING_CATEGORY(lcMediaModule, "korvelo.media")

// An installed program loads the installed module; one run from its build folder, as the
// tests are, the module built with it, so the two always come from one build.
QString modulePath()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (QFileInfo(program).absolutePath() == QStringLiteral(KORVELO_INSTALLED_BINDIR))
        return QStringLiteral(KORVELO_INSTALLED_MEDIA_MODULE);
    return QStringLiteral(KORVELO_BUILT_MEDIA_MODULE);
}

void *module()
{
    static void *const loaded = [] {
        void *handle = dlopen(QFile::encodeName(modulePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            qCWarning(lcMediaModule) << "Videos can't be read:" << dlerror();
        return handle;
    }();
    return loaded;
}

} // namespace

void *MediaModule::entry(const char *name)
{
    void *handle = module();
    if (!handle)
        return nullptr;
    void *found = dlsym(handle, name);
    if (!found)
        qCWarning(lcMediaModule) << "The media module has no" << name;
    return found;
}
