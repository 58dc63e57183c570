#pragma once

#include <QString>

// The free-space line shown under a destination: the free bytes of the drive that holds a
// place, as SizeText::bytes gives them, followed by " free"; an empty text when the drive reports no
// free bytes or can't be asked; "not plugged in" when the place's drive (the mount that
// holds it, or the drive remembered for it while that one is unplugged) is not attached.
//
// Measuring blocks on the drive, so callers run it off the main thread. Each drive's free
// bytes are kept for 10 seconds, however many rows show that drive; whether the drive is
// attached is read from the mount table on every call, so an unplugged drive says so at
// the next refresh rather than showing its last free space for a while.
//
// Thread safety: any thread; the cache's lock is never held while a drive is asked.
namespace FreeSpace {

QString text(const QString &path);

} // namespace FreeSpace
