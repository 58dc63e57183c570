// The one place Exiv2's headers are included for reading embedded XMP; everything it throws
// is caught here.
#include "KorveloCore/Exiv2Xmp.h"
#include "KorveloCore/XmpLog.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace Exiv2Xmp {

namespace {

std::mutex toolkitLock;

void lockToolkit(void *, bool lock)
{
    if (lock)
        toolkitLock.lock();
    else
        toolkitLock.unlock();
}

// The XMP toolkit inside Exiv2 must be set up once, before any thread parses XMP, and given
// a lock so later namespace registrations from several threads are serialised.
void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
        Exiv2::XmpParser::initialize(lockToolkit, nullptr);
    });
}

} // namespace

std::optional<QString> property(const QString &path, const char *key)
{
    initialise();
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::XmpData &xmp = image->xmpData();
        const auto found = xmp.findKey(Exiv2::XmpKey(key));
        if (found == xmp.end())
            return std::nullopt;
        return QString::fromStdString(found->toString());
    } catch (const std::exception &error) {
        qCDebug(lcXmp) << "Exiv2 could not read" << path << error.what();
    } catch (...) {
        qCDebug(lcXmp) << "Exiv2 could not read" << path;
    }
    return std::nullopt;
}

} // namespace Exiv2Xmp
