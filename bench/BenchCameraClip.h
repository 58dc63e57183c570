#pragma once

#include <QString>

// 4K clips as cameras record them, for the benchmarks that read pictures from video: a
// pan across the natural photograph of BenchPhotos, so that key frames weigh what a
// camera's do (3 to 4 MB), which test patterns and flat colours get wrong by twenty times.
// Made once under BenchDisk::root() (encoding 4K takes minutes) and kept between runs.
namespace BenchCameraClip {

enum class Codec { h264, hevc };

// A 3840 by 2160 clip of 3 seconds at 30 frames a second with a key frame every
// `keyFrameEvery` frames, at about the 118 Mb/s of a camera; empty, with the reason in `why`,
// when the photograph or ffmpeg is missing.
QString made(Codec codec, int keyFrameEvery, QString &why);

// Clip `index` of a card: 1920 by 1080 H.264 at 30 frames a second and the 35 Mb/s of a
// camera's 1080p, a key frame every half second, with sound, a timecode and a recording
// time, `seconds` long. Each index pans from a place of its own, so a card's clips are
// distinct files with pictures of their own.
QString cardClip(int index, int seconds, QString &why);

// A folder of `count` distinct 4K H.264 clips as a sheet shows a card's: each a key frame
// of its own place along a pan, about 4 MB as a camera's are, named C0000.MP4 on. The
// clips hold that key frame alone, since a poster reads nothing past it. Empty, with the
// reason in `why`, when the photograph or ffmpeg is missing.
QString sheetOfClips(int count, QString &why);

} // namespace BenchCameraClip
