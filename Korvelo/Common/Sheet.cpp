#include "Korvelo/Common/Sheet.h"

#include "Korvelo/Common/DarkAppearance.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace Sheet {

int fittedHeight(int wanted, int largest)
{
    return std::clamp(wanted, std::min(smallestFittedHeight, largest), largest);
}

QDialog *present(QWidget *parent, const QString &title, QSize size, bool fitHeight, const MakeView &makeView)
{
    auto *sheet = new QDialog(parent, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    sheet->setPalette(DarkAppearance::palette());
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    const QPointer<QDialog> weakSheet(sheet);
    const QPointer<QWidget> weakParent(parent);
    QWidget *view = makeView([weakSheet, weakParent] {
        if (weakSheet && weakParent)
            weakSheet->close();
    });
    layout->addWidget(view);
    const int height = fitHeight ? fittedHeight(view->sizeHint().height(), size.height()) : size.height();
    sheet->setFixedSize(size.width(), height);
    sheet->open();
    return sheet;
}

} // namespace Sheet
