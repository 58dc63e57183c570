#pragma once

#include <QString>

#include <optional>

class QWidget;

// What a greyed control says of why, in every window. A control greyed with a tool tip
// gives that tip as its reason: installed, the reason is also its status text and what a
// screen reader hears as its description (before the description it had, if any), and
// both go back to what they were when the control lights again. enable() greys a control
// this way by itself: every window greys a control with it where it knows why.
//
// Main thread only.
namespace GreyedReason {

// Once; the controls greyed already are told their reason at once.
void install();

// Lights `control` when `enabled`, with the tool tip it had before it was greyed; else
// greys it with `whyNot`, in the words of the user's task, as its tool tip and so its
// status text and what a screen reader hears.
void enable(QWidget &control, bool enabled, const QString &whyNot);
// Greys `control` with `whyNot` (as above); lights it when there is none.
void enable(QWidget &control, const std::optional<QString> &whyNot);

} // namespace GreyedReason
