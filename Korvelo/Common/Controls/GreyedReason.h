#pragma once

// What a greyed control says of why, in every window. A control greyed with a tool tip
// gives that tip as its reason: installed, the reason is also its status text and what a
// screen reader hears as its description (before the description it had, if any), and
// both go back to what they were when the control lights again. Unavailable::mark()
// greys a control this way by itself.
//
// Main thread only.
namespace GreyedReason {

// Once; the controls greyed already are told their reason at once.
void install();

} // namespace GreyedReason
