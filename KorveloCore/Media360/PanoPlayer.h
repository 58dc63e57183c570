#pragma once

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/SoundOutput.h"
#include "KorveloCore/Media360/YuvPlanes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

// Plays the pictures of a 360-degree recording's sources (at most two) in step: one worker
// thread opens each file once, reads the chosen tracks forward and keeps, for every source,
// the picture due at one shared clock. The viewer draws whatever is newest. The first
// source's file's sound plays through the sound output when the file has sound and an
// output opens, and then the clock is the position the output has played; otherwise it
// is the wall clock.
//
// Thread: made, driven and read on the main thread; the files are read on the worker. A
// player that is deleted while its worker still reads lets the worker finish on its own,
// and nothing it finds reaches anyone.
class PanoPlayer : public QObject
{
    Q_OBJECT

public:
    // The sources played, each with the picture it has now.
    static constexpr int sourceCount = 2;

    // How the player reaches the sound output for a format: null when there is none.
    using SoundOpener = std::function<std::unique_ptr<SoundOutput>(const MediaFile::SoundFormat &)>;

    explicit PanoPlayer(QObject *parent = nullptr, SoundOpener openSound = &SoundOutput::open);
    ~PanoPlayer() override;

    // Opens the first two sources and shows their first pictures, paused at 0; opened()
    // or failed() follows. Pictures larger than `largest` are shrunk to fit it; `pixels`
    // says how they are handed over. Once only.
    void open(const QList<PanoRig::Source> &sources, QSize largest, MediaFile::Pixels pixels = MediaFile::Pixels::rgba);

    void play();
    void pause();
    // Shows the pictures at `seconds`, still playing when it was.
    void seek(double seconds);

    bool isOpen() const;
    bool isPlaying() const;
    // Seconds on the clock: where playback is now.
    double position() const;
    // Of the first source's file; 0 when unknown.
    double duration() const;

    struct Shown
    {
        // Null both until the source's first picture, then one of them.
        QImage image;
        YuvPlanes planes;
        double seconds = 0; // the picture's own time
        quint64 serial = 0; // grows with every new picture
    };
    Shown shown(int source) const;

signals:
    void opened();
    // A source's file or track could not be opened; nothing plays.
    void failed();
    // A new picture is waiting in shown().
    void pictureReady();
    // The clock reached the end; playback paused there.
    void ended();

private:
    struct Shared;
    class Worker;
    std::shared_ptr<Shared> m_shared;
    SoundOpener m_openSound;
};
