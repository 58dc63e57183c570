#pragma once

#include "KorveloCore/Media360/MediaFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A recording's sound on its way to a SoundOutput, and the clock it gives. Sound is kept
// from where playing started, cut or padded with silence so that every sample sits at its
// own time; the output's played position then says exactly which time of the recording is
// being heard.
class SoundQueue
{
public:
    explicit SoundQueue(MediaFile::SoundFormat format);

    // Playing starts (again) at `seconds` of the recording: what was kept goes, and the
    // output counts from 0.
    void restartAt(double seconds);
    // Keeps decoded sound in time order: what lies before the start or overlaps what is
    // kept is cut away, and a short gap is filled with silence.
    void add(const QList<MediaFile::Sound> &sound);

    // The samples not yet given to the output.
    QByteArrayView waiting() const { return m_waiting; }
    // The output took the first `bytes` of waiting().
    void written(qsizetype bytes);

    // The time of the recording to which sound is kept; the start while none is.
    double keptUntil() const;
    // The recording's time heard once the output has played `played` seconds since the
    // start.
    double timeAt(double played) const;
    // Whether the output still holds sound it has not played, so its position moves on.
    bool outputHolds(double played) const;

private:
    double secondsOf(qint64 bytes) const;
    qint64 bytesOf(double seconds) const; // whole samples of every channel

    MediaFile::SoundFormat m_format;
    qint64 m_sampleBytes;
    double m_start = 0;
    QByteArray m_waiting;
    qint64 m_kept = 0;    // bytes since the start, given to the output or waiting
    qint64 m_written = 0; // bytes given to the output since the start
};
