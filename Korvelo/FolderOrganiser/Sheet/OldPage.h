#pragma once

class QWidget;

// The organiser's columns make their page afresh on every change. The old page is hidden
// at once but deleted only once the click that changed the answers has finished with it:
// the pressed button lives on that page.
namespace OldPage {

// Retires `page`; nothing for none.
void retire(QWidget *page);

} // namespace OldPage
