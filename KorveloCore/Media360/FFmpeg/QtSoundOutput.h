#pragma once

#include "KorveloCore/Media360/SoundOutput.h"

#include <QThread>

#include <memory>

class QAudioSink;
class QIODevice;

// SoundOutput through Qt Multimedia's sink on the default output device, inside the media
// module. The sink lives on a thread of its own with an event loop, as Qt's sound back ends
// expect; every call is carried to it and waits for its answer.
class QtSoundOutput final : public SoundOutput
{
public:
    // None when there is no output device, or it won't play the format.
    static std::unique_ptr<QtSoundOutput> open(int rate, int channels);
    ~QtSoundOutput() override;

    qsizetype write(QByteArrayView samples) override;
    double played() override;
    void pause() override;
    void resume() override;
    void restart() override;
    bool failed() override;

private:
    QtSoundOutput();
    // Runs `call` on the sink's thread and waits for it.
    template <typename Call> void onSinkThread(Call call);
    // On the sink's thread: a new sink for the format, started; false when it won't play.
    bool start(int rate, int channels);

    QThread m_thread;
    std::unique_ptr<QObject> m_home; // lives on m_thread, and the sink with it
    QAudioSink *m_sink = nullptr;    // a child of m_home
    QIODevice *m_device = nullptr;   // where samples are pushed
    qsizetype m_sampleBytes = 0;     // one sample of every channel
    bool m_paused = false;
};
