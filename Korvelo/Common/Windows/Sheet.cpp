#include "Korvelo/Common/Windows/Sheet.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/Common/Windows/WindowPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace Sheet {

namespace {

// Keeps a fitted sheet as tall as its view asks while the view's content changes (a
// result that arrives after the sheet is up adds lines), within the sheet's bounds.
class HeightFollower : public QObject
{
public:
    HeightFollower(QDialog *sheet, QWidget *view, int largest)
        : QObject(sheet)
        , m_sheet(sheet)
        , m_view(view)
        , m_largest(largest)
    {
        sheet->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_sheet && event->type() == QEvent::LayoutRequest && m_view) {
            const int height = fittedHeight(m_view->sizeHint().height(), m_largest);
            if (height != m_sheet->height())
                m_sheet->setFixedHeight(height);
        }
        return false;
    }

private:
    QDialog *m_sheet;
    QPointer<QWidget> m_view;
    int m_largest;
};

} // namespace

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
    // On a small screen the view's scrolling parts give up the height the screen lacks.
    const QSize largest = size.boundedTo(WindowPlacement::room(*sheet));
    const int height = fitHeight ? fittedHeight(view->sizeHint().height(), largest.height()) : largest.height();
    sheet->setFixedSize(largest.width(), height);
    if (fitHeight)
        new HeightFollower(sheet, view, largest.height());
    sheet->open();
    return sheet;
}

} // namespace Sheet
