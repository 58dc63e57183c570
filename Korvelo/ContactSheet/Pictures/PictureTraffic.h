#pragma once

// The gate through which background readers of photo files (info reading, Content
// Credentials scans, the thumbnail builder) let the pictures the user waits for go first.
// The image pipeline counts every thumbnail and loupe load from queueing to its end;
// background work calls waitForQuiet() before each file. Nothing is refused: the gate
// only delays.
//
// Thread safety: every function may be called from any thread; the count sits behind its
// own lock, held only to read or change it, never while sleeping.
namespace PictureTraffic {

// One more load queued (the pipeline calls it on the main thread).
void enter();
// One load ended, on whatever thread it ended; the count never drops below 0, so a load
// counted out twice cannot open the gate while others are in flight.
void leave();
// Returns once no load is counted, looking every 30 ms, without a time limit. Background
// threads only: on the main thread it would wait for loads that need the main thread.
void waitForQuiet();
// The loads counted now.
int count();
// The background readers held in waitForQuiet() now (so a caller can see that one was
// stopped, not merely slow to arrive).
int waiting();

} // namespace PictureTraffic
