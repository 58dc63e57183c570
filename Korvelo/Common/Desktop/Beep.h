#pragma once

#include <functional>

// The system beep that a refused command or key sounds.
//
// Thread: main thread only.
namespace Beep {

void sound();

// Called on each beep in place of the sound while set; empty restores the sound. The
// offscreen platform of the tests plays nothing, so this is how a test hears one.
void setListener(std::function<void()> listener);

} // namespace Beep
