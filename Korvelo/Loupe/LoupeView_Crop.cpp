// The loupe's crop: its three presentations and the crop tool's drags.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Loupe/CropGeometry.h"
#include "Korvelo/Loupe/LoupeGeometry.h"

#include <cmath>

namespace {

// Turns the crop's rectangle and angle into a picture placement, a shield path and, for the crop
// tool, guides, and runs the drags that change them. During a drag the working values live in
// `m_dragCrop` and `m_dragAngle`, which win over the photo's own crop; beginning a drag fills
// them, updating reshapes them and ending it clears them. The photo's crop is only read here: a
// result goes out through `onCropChanged`, and the owner stores it. Crop rectangles count y down
// while placements and paths are y-up, hence the flipped y terms.
constexpr double toolInset = 24;
constexpr double handleSize = 7;

QColor white(double level, double alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

// The inner rectangle is covered twice, so the odd-even rule leaves it unfilled: a frame with a
// hole that shows the picture.
QPainterPath evenOdd(const QRectF &outer, const QRectF &inner)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(outer);
    path.addRect(inner);
    return path;
}

// The crop tool's grid of n × n cells and its eight handles around the frame.
QPainterPath guides(const QRectF &frame, int cells)
{
    QPainterPath path;
    // Only the inner lines are drawn: 3 cells give two lines each way.
    for (int i = 1; i < cells; ++i) {
        const double x = frame.left() + frame.width() * i / cells;
        const double y = frame.top() + frame.height() * i / cells;
        path.moveTo(x, frame.top());
        path.lineTo(x, frame.bottom());
        path.moveTo(frame.left(), y);
        path.lineTo(frame.right(), y);
    }
    // Three by three positions without the middle one leave the eight handles. They must stay
    // closed rectangles, since `paintOverlays` tells them from the grid lines by their number of
    // points.
    for (const double x : {frame.left(), frame.center().x(), frame.right()})
        for (const double y : {frame.top(), frame.center().y(), frame.bottom()})
            if (x != frame.center().x() || y != frame.center().y())
                path.addRect(QRectF(x - handleSize / 2, y - handleSize / 2, handleSize, handleSize));
    return path;
}

} // namespace

std::optional<QRectF> LoupeView::usableCrop() const
{
    if (!m_cropRect || !CropGeometry::isUsable(*m_cropRect, m_cropAngle))
        return std::nullopt;
    return m_cropRect;
}

std::optional<QRectF> LoupeView::shownCropRect() const
{
    return m_dragCrop ? m_dragCrop : usableCrop();
}

double LoupeView::shownCropAngle() const
{
    if (m_dragAngle)
        return *m_dragAngle;
    // A non-finite angle counts as 0, so that it can't spread into the placement.
    return std::isfinite(m_cropAngle) ? m_cropAngle : 0;
}

std::optional<QRectF> LoupeView::cropToolFit() const
{
    const QRectF area = pictureArea().adjusted(toolInset, toolInset, -toolInset, -toolInset);
    return LoupeGeometry::fitted(pictureSize(), area);
}

std::optional<QRectF> LoupeView::cropToolFrame() const
{
    const std::optional<QRectF> fit = cropToolFit();
    if (!fit)
        return std::nullopt;
    // Without a usable crop the frame surrounds the whole picture, so there is something to drag
    // from.
    return CropGeometry::toolFrame(shownCropRect().value_or(CropGeometry::whole), fit->size(), centre());
}

void LoupeView::setCropTool(bool on)
{
    // Switching the tool drops a drag under way without reporting it; setting the same value again
    // leaves the drag alone.
    if (on != m_cropTool) {
        m_cropTool = on;
        m_cropDrag.reset();
        m_dragCrop.reset();
        m_dragAngle.reset();
        m_lastCropDragPoint.reset();
        m_levelLine.reset();
        layoutOverlays();
    }
    refreshCursor();
}

void LoupeView::setShowCropped(bool on)
{
    m_showCropped = on;
    layoutOverlays();
}

void LoupeView::layOutCropTool(const QRectF &fit)
{
    const QRectF crop = shownCropRect().value_or(CropGeometry::whole);
    const double angle = shownCropAngle();
    const QPointF middle = centre();
    // The picture moves and turns so that the crop's centre comes to the middle.
    m_imagePlacement = {fit.size(), middle, angle,
                        QPointF(-fit.width() * (crop.center().x() - 0.5), -fit.height() * (0.5 - crop.center().y()))};
    const QRectF frame = CropGeometry::toolFrame(crop, fit.size(), middle);
    m_shield = {true, evenOdd(pictureArea(), frame), white(0.36, 0.72), white(1, 0.85)};
    m_guides = {true, guides(frame, m_cropDrag && m_cropDrag->is<CropDrag::Rotate>() ? 8 : 3), white(1, 0.9),
                white(1, 0.75)};
}

// Scales the picture so that the crop, not the picture, fits the area. It needs a picture and a
// crop with non-zero sides. For 6000 × 4000 pixels, a crop of half each side and an area of 900 ×
// 500, the scale is min(0.3, 0.25) = 0.25: the whole picture measures 1500 × 1000 and the window
// 750 × 500.
void LoupeView::layOutCropped(const QRectF &crop)
{
    const QSizeF pixels = *pictureSize();
    const QRectF area = pictureArea();
    const double scale = std::min(area.width() / (crop.width() * pixels.width()),
                                  area.height() / (crop.height() * pixels.height()));
    const QSizeF whole = pixels * scale;
    const QPointF shift(-(crop.center().x() - 0.5) * whole.width(), -whole.height() * (0.5 - crop.center().y()));
    m_imagePlacement = {whole, area.center(), m_cropAngle, shift};
    m_croppedFrame = QRectF(area.center() + shift - QPointF(whole.width() / 2, whole.height() / 2), whole);
    const QSizeF shown(crop.width() * whole.width(), crop.height() * whole.height());
    const QRectF window(area.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    // Filled with the background colour, the shield hides the rest of the picture instead of
    // dimming it.
    m_shield = {true, evenOdd(area, window), m_background, Qt::transparent};
}

void LoupeView::layOutUncropped()
{
    const std::optional<QRectF> frame = pictureFrame();
    if (!frame) {
        m_shield.shown = false;
        return;
    }
    const std::optional<QRectF> crop = shownCropRect();
    const double angle = shownCropAngle();
    const bool turned = crop && !m_zoomed && std::abs(angle) > 0.001;
    // While zoomed the picture is painted from `m_zoomFrame`, so the placement is left as it was.
    if (!m_zoomed)
        m_imagePlacement = {frame->size(), frame->center(), turned ? angle : 0, {}};
    // The zoomed picture is painted unturned, so the window of a turned crop would not match it;
    // no shield is shown then.
    if (!crop || (m_zoomed && std::abs(angle) > 0.001)) {
        m_shield.shown = false;
        return;
    }
    // In y-up terms `bottom()` is the frame's upper edge. In a 600 × 400 frame at the origin, a
    // crop at (0.1, 0.25) sized 0.5 × 0.5 gives a window from (60, 100) to (360, 300).
    const QRectF window(frame->left() + crop->x() * frame->width(),
                        frame->bottom() - (crop->y() + crop->height()) * frame->height(),
                        crop->width() * frame->width(), crop->height() * frame->height());
    m_shield = {true, evenOdd(pictureArea(), window), QColor::fromRgbF(0, 0, 0, 0.55), white(1, 0.85)};
}

bool LoupeView::cropFits(const QRectF &rect, std::optional<double> angle) const
{
    return CropGeometry::fits(rect, angle.value_or(m_cropAngle), pictureFrame() ? std::optional(pictureFrame()->size())
                                                                                : std::nullopt);
}

QRectF LoupeView::cropFitted(const QRectF &rect, double angle) const
{
    return CropGeometry::fitted(rect, angle, pictureFrame() ? std::optional(pictureFrame()->size()) : std::nullopt);
}

QRectF LoupeView::cropRotated(const QRectF &rect, double from, double to) const
{
    return CropGeometry::rotated(rect, from, to, pictureFrame() ? std::optional(pictureFrame()->size()) : std::nullopt);
}

CropDrag::Setting LoupeView::cropSetting(const QRectF &fit) const
{
    CropDrag::Setting setting;
    setting.fit = fit.size();
    setting.centre = centre();
    if (const std::optional<QRectF> frame = pictureFrame())
        setting.pictureFrame = frame->size();
    // This is the photo's angle, not the one the drag has reached.
    setting.cropAngle = std::isfinite(m_cropAngle) ? m_cropAngle : 0;
    setting.cropAspect = m_cropAspect;
    setting.shiftFreesCrop = m_shiftFreesCrop;
    return setting;
}

// Needs a picture, because the tool's frame is dereferenced. The working values start equal to
// what is shown, so a press without movement changes nothing.
void LoupeView::beginCropDrag(QPointF point, bool command)
{
    const QRectF start = shownCropRect().value_or(CropGeometry::whole);
    const double angle = std::isfinite(m_cropAngle) ? m_cropAngle : 0;
    m_dragCrop = start;
    m_dragAngle = angle;
    m_cropDrag = CropDrag::begin(point, start, angle, *cropToolFrame(), command);
    if (m_cropDrag->is<CropDrag::Move>())
        setCursor(Qt::ClosedHandCursor);
    else if (m_cropDrag->is<CropDrag::Rotate>())
        layoutOverlays(); // the finer grid shows at once
}

void LoupeView::updateCropDrag(QPointF point, Qt::KeyboardModifiers modifiers)
{
    const std::optional<QRectF> fit = cropToolFit();
    if (!m_cropDrag || !fit)
        return;
    // A level drag only draws its line; the rectangle and angle stay put until the release, so a
    // repaint is enough.
    if (const auto *level = std::get_if<CropDrag::Level>(&m_cropDrag->kind)) {
        m_levelLine = QLineF(level->start, point);
        update();
        return;
    }
    const std::optional<CropDrag::Reached> reached = m_cropDrag->update(point, modifiers, cropSetting(*fit));
    m_dragCrop = reached->rect;
    // A drag that yields no angle keeps the one it began with.
    if (reached->angle)
        m_dragAngle = reached->angle;
    layoutOverlays();
}

bool LoupeView::reapplyCropDrag(Qt::KeyboardModifiers modifiers)
{
    if (!m_cropDrag)
        return false;
    // Without a recorded point there is nothing to reshape, but the answer is still true because a
    // drag is under way.
    if (m_lastCropDragPoint)
        updateCropDrag(*m_lastCropDragPoint, modifiers);
    return true;
}

void LoupeView::endCropDrag(QPointF point)
{
    // Copied because the member is cleared first: when `onCropChanged` runs, the drag's values no
    // longer hide the crop the owner sets.
    const CropDrag drag = *m_cropDrag;
    m_cropDrag.reset();
    m_lastCropDragPoint.reset();
    const QRectF whole = usableCrop().value_or(CropGeometry::whole);
    const double before = std::isfinite(m_cropAngle) ? m_cropAngle : 0;
    QRectF rect = m_dragCrop.value_or(whole);
    double angle = m_dragAngle.value_or(before);
    m_dragCrop.reset();
    m_dragAngle.reset();
    m_levelLine.reset();
    if (const auto *level = std::get_if<CropDrag::Level>(&drag.kind)) {
        const std::optional<double> levelled = CropDrag::levelAngle(level->start, point, before);
        // No angle came from the line, so the crop stays as it was and nothing is reported.
        if (!levelled) {
            layoutOverlays();
            return;
        }
        angle = *levelled;
        rect = cropRotated(rect, before, angle);
    }
    if ((rect != whole || angle != before) && onCropChanged)
        onCropChanged(rect, angle);
    // Needed even without a change, since the layout may still show the drag's values.
    layoutOverlays();
    refreshCursor();
}
