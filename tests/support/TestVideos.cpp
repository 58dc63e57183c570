/*
 * Builds argument lists for the ffmpeg program and runs it, blocking until the file is written.
 * Most pictures come from ffmpeg's own filter sources; filmedClock() instead paints its frames as
 * PNG files and has them encoded. Every clip goes through ffmpeg(), which reports a failure to the
 * running test.
 */
#include "tests/support/TestVideos.h"

#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TestVideos {

void ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    // Two minutes at most. ADD_FAILURE marks the test as failed but doesn't stop it, so the caller
    // carries on, perhaps without a file.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        ADD_FAILURE() << "ffmpeg failed: " << process.readAllStandardError().toStdString();
}

void plain(const QString &path, const QString &colour, QSize size, double seconds, int rate)
{
    // Red at 64 by 48 for 2 seconds gives "color=c=red:s=64x48:r=10:d=2" at the default rate. The
    // key frame interval of 1000 below leaves one key frame in clips of up to 1000 frames, 100
    // seconds at that rate.
    const QString source = QStringLiteral("color=c=%1:s=%2x%3:r=%4:d=%5").arg(colour).arg(size.width()).arg(size.height()).arg(rate).arg(seconds);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ffmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "1000", "-f", "mp4", path});
}

void tracks(const QString &path, const QStringList &sources, const QString &sound)
{
    QStringList arguments;
    const QStringList inputs = sound.isEmpty() ? sources : sources + QStringList{sound};
    for (const QString &source : inputs)
        arguments += {"-f", "lavfi", "-i", source};
    // Without a -map for each input ffmpeg would keep just one video stream. The sound is the last
    // input, so its track follows the pictures.
    for (qsizetype i = 0; i < inputs.size(); ++i)
        arguments += {"-map", QString::number(i)};
    ffmpeg(arguments + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mp4", path});
}

void colourSeconds(const QString &path, const QStringList &colours, double last)
{
    QStringList arguments;
    QString graph;
    for (qsizetype i = 0; i < colours.size(); ++i) {
        // Red and blue with a last of 0.5 become inputs of 1 and 0.5 seconds and the graph
        // "[0][1]concat=n=2".
        const double seconds = i + 1 == colours.size() ? last : 1.0;
        arguments += {"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=64x48:r=4:d=%2").arg(colours[i]).arg(seconds)};
        graph += QStringLiteral("[%1]").arg(i);
    }
    graph += QStringLiteral("concat=n=%1").arg(colours.size());
    // At 4 frames a second, a largest and smallest interval of 4 puts key frames on the whole
    // seconds; scene detection is off so that a colour change can't add or shift one.
    ffmpeg(arguments + QStringList{"-filter_complex", graph, "-c:v", "libx264", "-preset", "ultrafast", "-g", "4", "-keyint_min", "4",
                                   "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-f", "mp4", path});
}

void filmedClock(const QString &path, const QDateTime &shows, int clockSeconds, int seconds,
                 const std::optional<QDateTime> &recorded)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryDir frames;
    // A frame lasts 40 ms. With 2 clock seconds out of 3 there are 75 frames, of which 0 to 49
    // carry a code, the last one showing 1960 ms after the start.
    for (int frame = 0; frame < seconds * 25; ++frame) {
        QImage picture(480, 360, QImage::Format_RGB888);
        picture.fill(Qt::gray);
        if (frame < clockSeconds * 25) {
            const QImage code = ClockSync::qrImage(shows.addMSecs(frame * 40), true, 300);
            // The painter is a temporary, so it has finished with the picture before save().
            QPainter(&picture).drawImage((picture.width() - code.width()) / 2, (picture.height() - code.height()) / 2, code);
        }
        picture.save(frames.filePath(QStringLiteral("%1.png").arg(frame, 4, 10, QLatin1Char('0'))));
    }
    QStringList arguments{"-framerate", "25", "-i", frames.filePath("%04d.png"), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "50"};
    if (recorded)
        arguments += {"-metadata", "creation_time=" + recorded->toUTC().toString(Qt::ISODateWithMs)};
    ffmpeg(arguments + QStringList{"-f", "mp4", path});
}

} // namespace TestVideos
