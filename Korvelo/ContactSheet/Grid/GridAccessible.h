#pragma once

// What screen readers see of the contact sheet. Its cells are painted, not widgets, so the
// grid answers for them: it is a list whose children are the cells in view (named by their
// name line, selectable), and each cell's children are the buttons and marks it shows now
// (the hover buttons while the mouse is over it, the marks otherwise), with their texts.
//
// Thread: main thread only.
namespace GridAccessible {

// Makes every GridView answer through this layer; the grid calls it when it is made.
void install();

} // namespace GridAccessible
