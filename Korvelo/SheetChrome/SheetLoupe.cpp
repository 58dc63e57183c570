#include "Korvelo/SheetChrome/SheetLoupe.h"

#include "Korvelo/Common/Appearance/ExposedImage.h"
#include "Korvelo/ContactSheet/Grid/Finish.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int stackPanelInset = 14;

// Where a picture of `length` starts along a view of `view` with `centre` (a fraction of
// the picture) under the view's middle: centred when it fits, else as close as it can
// come without uncovering the view.
double start(double view, double length, double centre)
{
    if (length <= view)
        return (view - length) / 2;
    return std::clamp(view / 2 - length * centre, view - length, 0.0);
}

} // namespace

SheetLoupe::SheetLoupe(QWidget *parent)
    : QWidget(parent)
    , m_stackPanel(new StackPanel(this))
{
    setAccessibleName(QStringLiteral("Loupe"));
    m_stackPanel->installEventFilter(this);
    // The background is read at every paint; only the switch of finish can come while the
    // loupe is up.
    Finish::follow(this, [this] { update(); });
    QWidget::hide();
}

QColor SheetLoupe::background() const
{
    const QString key = QStringLiteral("sheet");
    const QColor sheet = SheetLook::color(key);
    return SheetLook::isStandardShade(key) ? Finish::toward(sheet, 0x131416) : sheet;
}

void SheetLoupe::show(const QImage &image, QSize pixelSize, QPointF centre)
{
    const QWindow *handle = window()->windowHandle();
    m_scale = handle ? handle->devicePixelRatio() : 2;
    m_size = QSizeF(pixelSize) / m_scale;
    m_centre = centre;
    m_image = image;
    m_placed = QRectF();
    QWidget::show();
    place();
}

void SheetLoupe::replaceImage(const QImage &image)
{
    m_size = QSizeF(image.size()) / m_scale;
    m_image = image;
    place();
}

void SheetLoupe::pan(QPointF movement)
{
    if (m_size.width() <= 0 || m_size.height() <= 0)
        return;
    m_centre.rx() -= movement.x() / m_size.width();
    m_centre.ry() += movement.y() / m_size.height();
    place();
}

void SheetLoupe::hide()
{
    QWidget::hide();
    m_image = QImage();
    m_placed = QRectF();
}

// Writes the clamped spot back, so that a drag past an edge does not pile up: dragging
// back moves the picture at once.
void SheetLoupe::place()
{
    if (m_size.width() <= 0)
        return;
    const double w = m_size.width();
    const double h = m_size.height();
    const double x = start(width(), w, m_centre.x());
    const double t = start(height(), h, m_centre.y());
    if (w > width())
        m_centre.setX((width() / 2.0 - x) / w);
    if (h > height())
        m_centre.setY((height() / 2.0 - t) / h);
    m_placed = QRectF(x, t, w, h);
    update();
}

void SheetLoupe::placeStackPanel()
{
    const QSize wanted = m_stackPanel->wanted();
    m_stackPanel->setGeometry(width() - stackPanelInset - wanted.width(), height() - stackPanelInset - wanted.height(),
                              wanted.width(), wanted.height());
}

void SheetLoupe::resizeEvent(QResizeEvent *)
{
    place();
    placeStackPanel();
}

// The stack panel changes its size as its stack and its folding change; it is placed
// again each time.
bool SheetLoupe::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stackPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeStackPanel();
    return QWidget::eventFilter(watched, event);
}

// Nearest-neighbour, so pixels above one a device pixel show as sharp squares.
void SheetLoupe::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), background());
    ExposedImage::draw(painter, m_image, m_placed, QRectF(event->rect()), devicePixelRatioF(), Qt::FastTransformation);
}
