#pragma once

class QWidget;

// The keyboard focus across a page made afresh: when the old page held it, the new one
// takes it on its default button. Left to itself the focus would move on to the next
// button of the window, the footer's, and Return would press that one instead of Next.
namespace PageFocus {

bool holds(const QWidget *page);
void keep(QWidget *page);

} // namespace PageFocus
