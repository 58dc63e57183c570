#pragma once

#include "KorveloCore/Photos/ColorClasses.h"

// The default colour classes with label sync off: a class is written and read as a number
// only, never as the XMP label.
inline ColorClasses withoutLabels()
{
    return ColorClasses(ColorClasses::pm6Qel().names(), false);
}
