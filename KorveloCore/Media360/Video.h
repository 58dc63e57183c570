#pragma once

#include <QSet>
#include <QString>

// Facts about ordinary video files.
namespace Video {

// "mov", "mp4", "m4v": lower-case extensions of ordinary video files.
const QSet<QString> &extensions();

} // namespace Video
