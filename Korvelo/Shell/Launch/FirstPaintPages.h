#pragma once

class QWidget;

// A window's first paint fills its whole backing store, whose memory is new then: each of
// its pages faults on its first write, about 1,200 at the main window's first size, and
// where a fault is dear (15–20 µs on some virtual machines) they are most of the paint.
// Made ahead, at the window's present size, the store's pages are mapped on other cores
// (PagesAhead) while the launch goes on, and the paint finds them in place. A window
// resized before its first frame gets a new store, whose pages fault as before.
//
// Main thread only.
namespace FirstPaintPages {

// Creates `window`'s native window and backing store, unshown, and maps the store's
// memory; the helpers are let go at the window's first frame.
void prepare(QWidget &window);

} // namespace FirstPaintPages
