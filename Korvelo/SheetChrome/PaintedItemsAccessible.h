#pragma once

// Makes every widget that is also PaintedItems answer screen readers with one child per
// painted item: its name, place, role, state and actions. A view calls install() when it
// is made.
//
// Thread: main thread only.
namespace PaintedItemsAccessible {

void install();

} // namespace PaintedItemsAccessible
