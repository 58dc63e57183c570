/*
 * Lines decoded sound up with the recording's time and derives the clock from byte counts. After
 * restartAt sets the start, add trims or pads pieces into the queue, and the bytes an output takes
 * from it must be reported through written. The kept total is the bytes written plus those
 * waiting.
 */
#include "KorveloCore/Media360/SoundQueue.h"

#include <algorithm>
#include <cmath>

namespace {

// Timestamps of sound frames round; a difference smaller than this is no gap.
constexpr double slack = 0.002;
// A longer gap is damage, not silence the recording holds: it is not filled.
constexpr double longestGap = 5;

} // namespace

SoundQueue::SoundQueue(MediaFile::SoundFormat format)
    : m_format(format)
    , m_sampleBytes(qint64(std::max(format.channels, 1)) * qint64(sizeof(float)))
{
}

void SoundQueue::restartAt(double seconds)
{
    m_start = seconds;
    m_waiting.clear();
    m_kept = 0;
    m_written = 0;
}

void SoundQueue::add(const QList<MediaFile::Sound> &sound)
{
    for (const MediaFile::Sound &piece : sound) {
        const double offset = piece.seconds - keptUntil();
        QByteArrayView samples(piece.samples);
        samples = samples.first(samples.size() - samples.size() % m_sampleBytes);
        // With sound kept to 2.0 s at 48000 Hz, a piece at 1.9 s loses its first 4800 samples, and
        // one at 2.1 s gets 4800 silent ones before it.
        if (offset < -slack)
            samples = samples.sliced(std::min<qsizetype>(bytesOf(-offset), samples.size()));
        else if (offset > slack && offset < longestGap)
            m_waiting.append(QByteArray(bytesOf(offset), '\0'));
        m_waiting.append(samples);
        m_kept = m_written + m_waiting.size();
    }
}

void SoundQueue::written(qsizetype bytes)
{
    bytes = std::clamp<qsizetype>(bytes, 0, m_waiting.size());
    m_waiting.remove(0, bytes);
    m_written += bytes;
}

double SoundQueue::keptUntil() const
{
    return m_start + secondsOf(m_kept);
}

double SoundQueue::timeAt(double played) const
{
    // The cap stops the clock at the end of the sound handed over.
    return m_start + std::clamp(played, 0.0, secondsOf(m_written));
}

bool SoundQueue::outputHolds(double played) const
{
    return secondsOf(m_written) - played > 0.001;
}

double SoundQueue::secondsOf(qint64 bytes) const
{
    return m_format.rate > 0 ? double(bytes / m_sampleBytes) / m_format.rate : 0;
}

qint64 SoundQueue::bytesOf(double seconds) const
{
    return qint64(std::llround(seconds * m_format.rate)) * m_sampleBytes;
}
