#pragma once

#include "KorveloCore/Media360/MediaFile.h"

#include <QByteArrayView>

#include <memory>

// The computer's sound output, playing samples of one format (MediaFile's sound: 32-bit
// float, channels interleaved) pushed to it as it has room. Its played position is the
// clock a player keeps pictures in step with. The output itself lives in the media module
// with the rest of the playing, so a launch never loads the sound system.
//
// Thread: one thread at a time; the calls may block briefly while the output answers.
class SoundOutput
{
public:
    // The default output opened for `format`; null when the computer has none, or it
    // won't take the format.
    static std::unique_ptr<SoundOutput> open(const MediaFile::SoundFormat &format);
    // Inline, so the module's files need nothing of the program's.
    virtual ~SoundOutput() = default;
    SoundOutput(const SoundOutput &) = delete;
    SoundOutput &operator=(const SoundOutput &) = delete;

    // Queues as many whole samples of `samples` as there is room for now; the bytes taken.
    virtual qsizetype write(QByteArrayView samples) = 0;
    // Seconds of sound heard since the output opened or last restarted.
    virtual double played() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops what is queued and counts from 0 again, playing unless paused.
    virtual void restart() = 0;
    // The output broke (its device went away): nothing more is heard.
    virtual bool failed() = 0;

protected:
    SoundOutput() = default;
};
