#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"

#include <QWidget>

namespace OldPage {

void retire(QWidget *page)
{
    if (!page)
        return;
    page->hide();
    page->deleteLater();
}

} // namespace OldPage
