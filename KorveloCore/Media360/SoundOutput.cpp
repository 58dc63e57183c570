/*
 * Looks up the media module's opening function once, calls it only for a positive rate and channel
 * count, and owns the result.
 */
#include "KorveloCore/Media360/SoundOutput.h"

#include "Platform/Process/LazyModule.h"

std::unique_ptr<SoundOutput> SoundOutput::open(const MediaFile::SoundFormat &format)
{
    static const auto open = LazyModule::function<SoundOutput *(int rate, int channels)>("korvelo-media", "korveloOpenSoundOutput");
    if (!open || format.rate <= 0 || format.channels <= 0)
        return nullptr;
    return std::unique_ptr<SoundOutput>(open(format.rate, format.channels));
}
