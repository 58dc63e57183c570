#pragma once

// The program's reading of video files lives in a library of its own, the media module,
// loaded on the first open of a video: FFmpeg and the sixty-odd libraries it brings would
// otherwise load, relocate and run their constructors at every launch.
namespace MediaModule {

// The module's entry point `name`, the module loaded on the first call from any thread;
// null when the module or the entry is missing, which is logged once.
void *entry(const char *name);

} // namespace MediaModule
