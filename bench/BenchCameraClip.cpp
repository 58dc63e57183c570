#include "bench/BenchCameraClip.h"

#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchPhotos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BenchCameraClip {

namespace {

// The photograph held still for 90 frames while a 4K window pans across it: every frame
// differs, as a camera's do, and the photograph is decoded once.
const char pan[] = "loop=loop=89:size=1:start=0,setpts=N/30/TB,crop=3840:2160:x='20*n':y='10*n',format=yuv420p";

// Camera bitrates are capped, not constant: x264's rate control spends the cap on key
// frames and little on the predicted frames of a steady pan.
QStringList encoding(Codec codec)
{
    if (codec == Codec::h264)
        return {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "118M", "-maxrate", "118M", "-bufsize", "59M"};
    // x265's fastest rate control leaves key frames at a third of a camera's; a fixed
    // quantiser, finer on key frames, gives about 115 Mb/s and 3 MB key frames.
    return {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error:qp=26:ipratio=4", "-tag:v", "hvc1"};
}

QString fileName(Codec codec, int keyFrameEvery)
{
    return QStringLiteral("%1-gop%2.mp4").arg(codec == Codec::h264 ? "h264" : "hevc").arg(keyFrameEvery);
}

} // namespace

QString made(Codec codec, int keyFrameEvery, QString &why)
{
    const QString folder = BenchDisk::root() + QStringLiteral("/korvelo-camera-clips");
    const QString path = folder + '/' + fileName(codec, keyFrameEvery);
    if (QFileInfo::exists(path))
        return path;
    const QString photograph = BenchPhotos::photograph();
    if (photograph.isEmpty()) {
        why = QStringLiteral("the clip needs the photograph of mate-backgrounds");
        return {};
    }
    QDir().mkpath(folder);
    // Written beside and renamed, so a run stopped while encoding leaves no half clip.
    const QString partial = path + QStringLiteral(".partial.mp4");
    const QStringList arguments = QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", photograph, "-vf", pan, "-r", "30"}
                                  + encoding(codec) + QStringList{"-g", QString::number(keyFrameEvery), "-f", "mp4", partial};
    if (!BenchPeer::run(QStringLiteral("ffmpeg"), arguments) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        why = QStringLiteral("ffmpeg could not make the clip");
        return {};
    }
    return path;
}

} // namespace BenchCameraClip
