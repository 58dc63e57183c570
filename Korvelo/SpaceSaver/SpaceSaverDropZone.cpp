/*
 * Draws the drop field and turns mouse, button and drag events into two signals: clicked() and
 * dropped(). The drag handlers keep m_hovering, which paintEvent() reads for the fill and the
 * border width. Whether the URLs hold a JPEG is not checked here; the owner finds out and reports
 * back with setNothing().
 */
#include "Korvelo/SpaceSaver/SpaceSaverDropZone.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/SpaceSaver/SSStyle.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 14;
constexpr qreal restingBorder = 1.5;
constexpr qreal hoveringBorder = 2.5;
constexpr qreal hoveringOpacity = 0.22;

// A centred line of words, named for screen readers by them.
QLabel *centred(const QString &words, QWidget *parent)
{
    QLabel *label = FormLabels::label(words, parent);
    label->setText(words);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

SpaceSaverDropZone::SpaceSaverDropZone(QWidget *parent)
    : QAbstractButton(parent)
    , m_nothing(SSStyle::coloured(centred(QStringLiteral("No JPEGs in what was dropped."), this),
                                  SSStyle::amber()))
{
    setAccessibleName(QStringLiteral("Drop folders or photos"));
    setAccessibleDescription(QStringLiteral("Same pixels. A fraction of the size."));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height and keep the words in the middle.
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(Symbols::pixmap(Symbols::Symbol::ArrowDown, QSizeF(42, 42), palette().color(QPalette::WindowText),
                                   devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QStringLiteral("Drop here"));
    column->addWidget(icon);
    QLabel *title = centred(QStringLiteral("Drop folders or photos"), this);
    QFont font = title->font();
    font.setPointSizeF(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(FormLabels::secondary(centred(QStringLiteral("Same pixels. A fraction of the size."), this)));
    column->addSpacing(2);
    QPushButton *choose = FormLabels::button(QStringLiteral("Choose\u2026"), this);
    choose->setFlat(true);
    choose->setCursor(Qt::PointingHandCursor);
    choose->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(SSStyle::light().name()));
    // The inner button takes its own mouse clicks, so they are passed on as a click of the zone;
    // the owner listens to one signal for both.
    connect(choose, &QPushButton::clicked, this, &QAbstractButton::click);
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(m_nothing);
    // In the layout from the start, but without taking room until setNothing(true) shows it.
    m_nothing->hide();
    column->addStretch(1);
}

void SpaceSaverDropZone::setNothing(bool nothing)
{
    m_nothing->setVisible(nothing);
}

void SpaceSaverDropZone::setHovering(bool hovering)
{
    m_hovering = hovering;
    update();
}

void SpaceSaverDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_hovering ? hoveringBorder : restingBorder;
    // The border lies inside the zone's shape.
    QPainterPath shape;
    // Half the pen lies on each side of the path: a border 1.5 wide is moved in by 0.75, one of
    // 2.5 by 1.25.
    shape.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius,
                         cornerRadius);
    QColor hovered = SSStyle::green();
    hovered.setAlphaF(hoveringOpacity);
    painter.fillPath(shape, m_hovering ? hovered : SSStyle::tint());
    QPen dashed(SSStyle::light(), width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths: 8 points drawn, 6 left out.
    dashed.setDashPattern({8 / width, 6 / width});
    painter.setPen(dashed);
    painter.drawPath(shape);
}

void SpaceSaverDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag not accepted here gets no move or drop events, so dropEvent() can count on URLs.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setHovering(true);
}

void SpaceSaverDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QAbstractButton::dragLeaveEvent(event);
    setHovering(false);
}

void SpaceSaverDropZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the hovering look is ended here, before the
    // receiver handles the URLs.
    setHovering(false);
    event->acceptProposedAction();
    emit dropped(event->mimeData()->urls());
}
