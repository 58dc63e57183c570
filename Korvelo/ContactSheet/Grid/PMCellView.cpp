/*
 * Lays out a photo cell and turns points in it into results: a hover button, a mark, a star, the
 * tag box, the class menu or a tooltip. Rectangles are computed afresh on each call, the pill,
 * stars and tag box from the bottom edge up, so size, labels and hovering must be set before a hit
 * test. The grid asks hoverButtonAt() first and press() only when no button is hit, then builds
 * classMenu() if press() answers ClassMenu. Actions leave through the callbacks, and an unset one
 * is skipped.
 */
#include "Korvelo/ContactSheet/Grid/PMCellView.h"

#include "Korvelo/Common/Appearance/ColorClassSwatches.h"
#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double hoverButtonSide = 24;
// Two corner buttons of 24 points, each 2 points from its edge, take 52 of these 64, so they
// cannot overlap.
constexpr double smallestPicture = 64;

QIcon swatchIcon(const QColor &color)
{
    // At ratio 2 these 28 by 20 device pixels are 14 by 10 points, the units the path below is
    // drawn in.
    QPixmap pixmap(28, 20);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, and the rounded path leaves the corners untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 14, 10), 3, 3);
    painter.fillPath(path, color);
    return QIcon(pixmap);
}

} // namespace

double PMCellView::labelBandHeight(int labelCount)
{
    // 14 points for the name and each label line, 22 for the rest: two labels give 3 * 14 + 22 =
    // 64.
    return (labelCount + 1) * 14 + 22;
}

QRectF PMCellView::pictureArea() const
{
    const double f = SheetLook::frame();
    return QRectF(f, f, size.width() - 2 * f, size.height() - labelBandHeight(int(labels.size())) - 2 * f);
}

QRectF PMCellView::pictureFrame() const
{
    return pictureArea().adjusted(4, 4, -4, -4);
}

std::optional<QRectF> PMCellView::fittedPicture() const
{
    const QRectF frame = pictureFrame();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 || frame.width() <= 0)
        return std::nullopt;
    // The smaller ratio keeps the whole picture inside: 300 by 200 in a 150 by 150 frame gives
    // min(0.5, 0.75), so 150 by 100. Nothing caps the scale at 1, so a small thumbnail is
    // enlarged.
    const double scale = std::min(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF fitted(picture.width() * scale, picture.height() * scale);
    return QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF PMCellView::pictureRect() const
{
    const std::optional<QRectF> fitted = fittedPicture();
    if (!fitted || fitted->width() < smallestPicture || fitted->height() < smallestPicture)
        return pictureArea();
    return *fitted;
}

std::optional<QPointF> PMCellView::imageFraction(QPointF point) const
{
    const std::optional<QRectF> fitted = fittedPicture();
    // Uses the fitted rectangle, not pictureRect(), so a thin panorama is hit only on or near its
    // own strip.
    if (!fitted || !fitted->adjusted(-4, -4, 4, 4).contains(point))
        return std::nullopt;
    // The 4-point margin reaches past the picture, so the fractions are clamped: a press 2 points
    // left of it gives x = 0.
    return QPointF(std::clamp((point.x() - fitted->left()) / fitted->width(), 0.0, 1.0),
                   std::clamp((point.y() - fitted->top()) / fitted->height(), 0.0, 1.0));
}

QRectF PMCellView::pillRect() const
{
    // The pill ends 28 points before the cell's right edge. The tag box's press area starts 24
    // points before it, so the two do not meet.
    return QRectF(8, size.height() - 17, size.width() - 36, 12);
}

QRectF PMCellView::starRect(int index) const
{
    const QRectF pill = pillRect();
    // Five stars 11 wide at steps of 13 span 4 * 13 + 11 = 63 points; half of that, 31.5, centres
    // the row on the pill.
    return QRectF(pill.center().x() - 31.5 + 13 * index, pill.top(), 11, 12);
}

QRectF PMCellView::tagRect() const
{
    return QRectF(size.width() - 21, size.height() - 17.5, 13, 13);
}

QRectF PMCellView::hoverButtonRect(HoverButton button) const
{
    const QRectF r = pictureRect();
    const double inset = hoverButtonSide + 2;
    switch (button) {
    case HoverButton::Preview: return QRectF(r.right() - inset, r.bottom() - inset, hoverButtonSide, hoverButtonSide);
    case HoverButton::RotateLeft: return QRectF(r.left() + 2, r.top() + 2, hoverButtonSide, hoverButtonSide);
    case HoverButton::RotateRight: return QRectF(r.right() - inset, r.top() + 2, hoverButtonSide, hoverButtonSide);
    case HoverButton::Info: return QRectF(r.left() + 2, r.bottom() - inset, hoverButtonSide, hoverButtonSide);
    }
    return {};
}

std::optional<PMCellView::HoverButton> PMCellView::hoverButtonAt(QPointF point) const
{
    if (!hovering)
        return std::nullopt;
    for (HoverButton button : {HoverButton::Preview, HoverButton::RotateLeft, HoverButton::RotateRight, HoverButton::Info}) {
        if (hoverButtonRect(button).contains(point))
            return button;
    }
    return std::nullopt;
}

std::optional<QRectF> PMCellView::markRect(Mark mark) const
{
    // The hover buttons take the same corners, so marks and buttons exclude each other.
    if (hovering)
        return std::nullopt;
    const QRectF a = pictureArea();
    switch (mark) {
    case Mark::Uploaded:
        return transferred ? std::optional(QRectF(a.right() - 18, a.top() + 6, 10, 10)) : std::nullopt;
    // The uploaded dot spans 18 to 8 points from the right edge; the seal spans 40 to 24 beside
    // it, or 24 to 8 alone.
    case Mark::Credentials:
        if (!credentials || credentials->state == Provenance::State::unreadable
            || (credentials->state == Provenance::State::none && !credentials->pointsElsewhere()))
            return std::nullopt;
        // Beside the uploaded dot when there is one.
        return QRectF(a.right() - (transferred ? 40 : 24), a.top() + 3, 16, 16);
    case Mark::LiveRequest:
        return sent ? std::optional(QRectF(a.left() + 6, a.top() + 6, 16, 16)) : std::nullopt;
    case Mark::Crop:
        return hasCrop ? std::optional(QRectF(a.left() + 6, a.bottom() - 22, 16, 16)) : std::nullopt;
    }
    return std::nullopt;
}

PMCellView::Press PMCellView::press(QPointF point, bool option) const
{
    if (tagRect().adjusted(-3, -3, 3, 3).contains(point)) {
        if (onTag)
            onTag(option);
        return Press::Handled;
    }
    if (!pillRect().adjusted(0, -3, 0, 3).contains(point))
        return Press::PassOn;
    for (int index = 0; index < 5; ++index) {
        // One point on each side closes the 2-point gap between stars, so a press there still
        // rates instead of opening the menu. On the shared edge the lower star wins.
        if (starRect(index).adjusted(-1, -3, 1, 3).contains(point)) {
            const int stars = index + 1;
            // With a rating of 3, the third star gives 2 and the fifth gives 5; with a rating of
            // 1, the first star clears it to 0.
            if (onRate)
                onRate(stars == rating ? stars - 1 : stars, option);
            return Press::Handled;
        }
    }
    return Press::ClassMenu;
}

QPointF PMCellView::classMenuPoint(QPointF point) const
{
    return QPointF(point.x(), pillRect().bottom() + 2);
}

QMenu *PMCellView::classMenu(bool option, QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    const ColorClasses classes = ColorClasses::current();
    for (int colorClass : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
        const QString title = colorClass == 0 ? QStringLiteral("None")
                                              : classes.name(colorClass).value_or(QStringLiteral("None"));
        QAction *action = menu->addAction(title);
        action->setData(colorClass);
        action->setCheckable(true);
        // The loop variable hides the field of the same name, so this-> is needed to reach the
        // cell's own class.
        action->setChecked(colorClass == this->colorClass);
        if (const std::optional<QColor> swatch = ColorClassSwatches::swatch(colorClass))
            action->setIcon(swatchIcon(*swatch));
        // A copy: the cell is refilled for other photos while the menu is open.
        QObject::connect(action, &QAction::triggered, menu, [onClass = onClass, colorClass, option] {
            if (onClass)
                onClass(colorClass, option);
        });
    }
    return menu;
}

void PMCellView::trigger(HoverButton button) const
{
    switch (button) {
    case HoverButton::Preview:
        if (onPreview)
            onPreview();
        break;
    case HoverButton::RotateLeft:
    case HoverButton::RotateRight:
        if (onRotate)
            onRotate(button == HoverButton::RotateRight);
        break;
    case HoverButton::Info:
        if (onInfo)
            onInfo();
        break;
    }
}

QString PMCellView::toolTip(QPointF point) const
{
    if (const std::optional<HoverButton> button = hoverButtonAt(point))
        return toolTip(*button);
    for (Mark mark : {Mark::Uploaded, Mark::Credentials, Mark::LiveRequest, Mark::Crop}) {
        if (const std::optional<QRectF> rect = markRect(mark); rect && rect->contains(point))
            return toolTip(mark);
    }
    return {};
}

QString PMCellView::accessibleName(HoverButton button)
{
    switch (button) {
    case HoverButton::Preview: return QStringLiteral("Preview");
    case HoverButton::RotateLeft: return QStringLiteral("Rotate Counter-Clockwise");
    case HoverButton::RotateRight: return QStringLiteral("Rotate Clockwise");
    case HoverButton::Info: return QStringLiteral("Metadata (IPTC) Info");
    }
    return {};
}

QString PMCellView::accessibleName(Mark mark) const
{
    switch (mark) {
    case Mark::Uploaded: return toolTip(mark);
    case Mark::Credentials: return QStringLiteral("Content Credentials");
    case Mark::LiveRequest: return QStringLiteral("Sent as a live request");
    case Mark::Crop: return QStringLiteral("Cropped");
    }
    return {};
}

QString PMCellView::toolTip(HoverButton button)
{
    // The preview button shows no tooltip but keeps its name for screen readers.
    return button == HoverButton::Preview ? QString() : accessibleName(button);
}

QString PMCellView::toolTip(Mark mark) const
{
    switch (mark) {
    case Mark::Uploaded: return QStringLiteral("Uploaded");
    case Mark::Credentials: return credentials ? credentials->summary() : QString();
    case Mark::LiveRequest: return QStringLiteral("Sent as a live request");
    case Mark::Crop: return {};
    }
    return {};
}
