#include <QString>

extern "C" {
#include <libavutil/avutil.h>
}

// The media module's entry point for LibraryVersions: the version of the FFmpeg it loaded.
extern "C" QString korveloFFmpegVersion()
{
    return QString::fromLatin1(av_version_info());
}
