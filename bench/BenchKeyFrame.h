#pragma once

#include <QString>

// The floor under every poster frame: libavcodec decoding one key frame in-process and
// nothing else (no scaling, no colour conversion), with its decoder's defaults.
namespace BenchKeyFrame {

// Decodes the first video track's key frame at or before `seconds` and returns its size in
// bytes; 0 when the file, the key frame or its decoding failed.
qint64 decode(const QString &path, double seconds);

} // namespace BenchKeyFrame
