#include <QString>

#include <libraw/libraw.h>

// The raw module's entry point for LibraryVersions: the version of the LibRaw it loaded.
extern "C" QString korveloLibRawVersion()
{
    return QString::fromLatin1(libraw_version());
}
