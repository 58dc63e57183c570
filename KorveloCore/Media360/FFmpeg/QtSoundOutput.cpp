/*
 * Plays float samples by pushing them into a QAudioSink that is used only on a worker thread.
 * Opening starts that thread, then builds the sink there; a failure at either check discards the
 * whole object. Callers and the worker share the fields without a lock, because the caller is
 * blocked while the worker touches them.
 */
#include "KorveloCore/Media360/FFmpeg/QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

QtSoundOutput::QtSoundOutput()
    : m_home(std::make_unique<QObject>())
{
    m_home->moveToThread(&m_thread);
    m_thread.start();
}

QtSoundOutput::~QtSoundOutput()
{
    // The sink must go while the event loop still runs: after quit() this blocking call would
    // never return.
    onSinkThread([this] {
        delete m_sink;
        m_sink = nullptr;
    });
    m_thread.quit();
    m_thread.wait();
}

template <typename Call> void QtSoundOutput::onSinkThread(Call call)
{
    // Calling this from the sink's own thread would deadlock, so code already running there uses
    // the sink directly.
    QMetaObject::invokeMethod(m_home.get(), call, Qt::BlockingQueuedConnection);
}

std::unique_ptr<QtSoundOutput> QtSoundOutput::open(int rate, int channels)
{
    std::unique_ptr<QtSoundOutput> output(new QtSoundOutput);
    bool started = false;
    output->onSinkThread([&] { started = output->start(rate, channels); });
    return started ? std::move(output) : nullptr;
}

bool QtSoundOutput::start(int rate, int channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    m_sampleBytes = format.bytesPerFrame();
    m_sink = new QAudioSink(device, format, m_home.get());
    m_device = m_sink->start();
    return m_device && m_sink->error() == QAudio::NoError;
}

qsizetype QtSoundOutput::write(QByteArrayView samples)
{
    qsizetype taken = 0;
    onSinkThread([&] {
        if (!m_device)
            return;
        const qsizetype room = std::min<qsizetype>(m_sink->bytesFree(), samples.size());
        // Only whole frames go in, or the channels would shift: in stereo a frame is 8 bytes, so
        // room for 1003 takes 1000. The rest is left to the caller.
        const qsizetype whole = room - room % m_sampleBytes;
        if (whole > 0)
            taken = std::max<qint64>(m_device->write(samples.data(), whole), 0);
    });
    return taken;
}

double QtSoundOutput::played()
{
    qint64 heard = 0;
    // Counts from the sink's last start, so restart() brings it back to zero.
    onSinkThread([&] { heard = m_sink->processedUSecs(); });
    return double(heard) / 1e6;
}

void QtSoundOutput::pause()
{
    m_paused = true;
    onSinkThread([this] { m_sink->suspend(); });
}

void QtSoundOutput::resume()
{
    m_paused = false;
    onSinkThread([this] { m_sink->resume(); });
}

void QtSoundOutput::restart()
{
    onSinkThread([this] {
        m_sink->stop();
        m_device = m_sink->start();
        // A fresh start would play at once, so an earlier pause is applied again.
        if (m_paused)
            m_sink->suspend();
    });
}

bool QtSoundOutput::failed()
{
    bool broken = false;
    onSinkThread([&] { broken = !m_device || m_sink->error() == QAudio::OpenError || m_sink->error() == QAudio::FatalError; });
    return broken;
}

// The module's entry point for SoundOutput::open: the caller owns the output it gets.
extern "C" SoundOutput *korveloOpenSoundOutput(int rate, int channels)
{
    return QtSoundOutput::open(rate, channels).release();
}
