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

// `fileName` under the kept clips' folder, made by ffmpeg from the photograph with
// `arguments` (the output's name comes last) when it is not there yet.
QString madeOnce(const QString &fileName, const QStringList &arguments, QString &why)
{
    const QString folder = BenchDisk::root() + QStringLiteral("/korvelo-camera-clips");
    const QString path = folder + '/' + fileName;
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
    const QStringList command = QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", photograph} + arguments
                                + QStringList{"-f", "mp4", partial};
    if (!BenchPeer::run(QStringLiteral("ffmpeg"), command) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        why = QStringLiteral("ffmpeg could not make the clip");
        return {};
    }
    return path;
}

} // namespace

QString made(Codec codec, int keyFrameEvery, QString &why)
{
    return madeOnce(fileName(codec, keyFrameEvery),
                    QStringList{"-vf", pan, "-r", "30"} + encoding(codec) + QStringList{"-g", QString::number(keyFrameEvery)}, why);
}

QString cardClip(int index, int seconds, QString &why)
{
    const QString frames = QString::number(30 * seconds - 1);
    const QString length = QString::number(seconds);
    // A slow pan that wraps at the photograph's edges, starting a fifth of the way along
    // for each index.
    const QString cardPan = QStringLiteral("loop=loop=%1:size=1:start=0,setpts=N/30/TB,"
                                           "crop=1920:1080:x='mod(3*n+%2*(iw-1920)/5,iw-1920)':y='mod(n+%2*(ih-1080)/5,ih-1080)',format=yuv420p")
                                .arg(frames)
                                .arg(index);
    return madeOnce(QStringLiteral("card-1080p-%1-%2s.mp4").arg(index).arg(seconds),
                    {"-f", "lavfi", "-i", "sine=d=" + length, "-vf", cardPan, "-r", "30", "-t", length, "-c:v", "libx264",
                     "-preset", "veryfast", "-b:v", "35M", "-maxrate", "35M", "-bufsize", "17M", "-g", "15", "-c:a", "aac",
                     "-timecode", "10:00:00:00", "-metadata", "creation_time=2024-05-01T08:00:00Z"},
                    why);
}

QString sheetOfClips(int count, QString &why)
{
    const QString folder = BenchDisk::root() + QStringLiteral("/korvelo-camera-clips/sheet-%1").arg(count);
    if (QDir(folder).entryList({QStringLiteral("*.MP4")}, QDir::Files).size() == count)
        return folder;
    // Every frame a key frame of its own place on the photograph, at a fixed quantiser that
    // weighs it as a camera's key frame.
    const QString places = QStringLiteral("loop=loop=%1:size=1:start=0,setpts=N/30/TB,"
                                          "crop=3840:2160:x='mod(397*n,iw-3840)':y='mod(211*n,ih-2160)',format=yuv420p")
                               .arg(count - 1);
    const QString frames = madeOnce(QStringLiteral("sheet-%1.mp4").arg(count),
                                    {"-vf", places, "-r", "30", "-c:v", "libx264", "-preset", "veryfast", "-qp", "16", "-g", "1"}, why);
    if (frames.isEmpty())
        return {};
    // Cut at every key frame into a folder beside, renamed once whole.
    const QString partial = folder + QStringLiteral(".partial");
    QDir(partial).removeRecursively();
    QDir().mkpath(partial);
    if (!BenchPeer::run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", frames, "-c", "copy", "-f",
                                                   "segment", "-segment_time", "0.001", "-reset_timestamps", "1", partial + "/C%04d.MP4"})
        || QDir(partial).entryList({QStringLiteral("*.MP4")}, QDir::Files).size() != count) {
        QDir(partial).removeRecursively();
        why = QStringLiteral("ffmpeg could not cut the clips");
        return {};
    }
    QDir(folder).removeRecursively();
    if (!QDir().rename(partial, folder)) {
        why = QStringLiteral("the clips' folder could not take its name");
        return {};
    }
    return folder;
}

} // namespace BenchCameraClip
