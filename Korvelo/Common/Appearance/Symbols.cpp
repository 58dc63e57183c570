/*
 * Draws the application's symbols as filled vector shapes in a 16-point box and turns them into
 * tinted pixmaps. pixmap() asks a shared store and hands it render() as the maker; render() scales
 * the box into the wanted size and fills the path from drawn(). The shapes are spread over three
 * switches tried in turn: drawn() passes what it does not list to organiserSymbol(), and that to
 * homeSymbol(). A symbol listed in none of them gives an empty path, so its pixmap is fully
 * transparent, which blank() can detect.
 */
#include "Korvelo/Common/Appearance/Symbols.h"

#include "Korvelo/Common/Appearance/TintedPixmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

using Symbols::Symbol;

QPainterPath arrowArc(bool clockwise)
{
    // A three-quarter circle with a head at its open end, in a 16-point box.
    QPainterPath path;
    path.arcMoveTo(QRectF(3, 3, 10, 10), 90);
    // Qt counts angles counter-clockwise from three o'clock, so 90 is the top and a negative sweep
    // runs clockwise. The clockwise arc ends at the left and leaves the upper left quarter open;
    // the other one ends at the right and leaves the upper right quarter open.
    path.arcTo(QRectF(3, 3, 10, 10), 90, clockwise ? -270 : 270);
    QPainterPath head;
    const double x = 8;
    head.moveTo(x + (clockwise ? -3 : 3), 0.5);
    head.lineTo(x + (clockwise ? 2 : -2), 3);
    head.lineTo(x + (clockwise ? -3 : 3), 5.5);
    head.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(1.8);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath result = stroker.createStroke(path);
    result.setFillRule(Qt::WindingFill); // overlapping parts stay filled
    result.addPath(head);
    return result.simplified();
}

enum class LensMark { none, plus, minus };

QPainterPath magnifier(LensMark mark)
{
    QPainterPath ring;
    ring.addEllipse(QRectF(2, 2, 9, 9));
    QPainterPath handle;
    // The ring's centre line has radius 4.5 around (6.5, 6.5), and the handle starts about 4.7
    // from that centre, within the ring's 1.8-wide stroke, so the two join without a gap.
    handle.moveTo(9.8, 9.8);
    handle.lineTo(14.5, 14.5);
    QPainterPathStroker stroker;
    stroker.setWidth(1.8);
    stroker.setCapStyle(Qt::RoundCap);
    QPainterPath result = stroker.createStroke(ring);
    result.setFillRule(Qt::WindingFill); // overlapping parts stay filled
    stroker.setWidth(2.4);
    result.addPath(stroker.createStroke(handle));
    // The arms reach 2.2 from the lens centre, 2.9 with their round caps, while the ring's inner
    // edge lies at 3.6, so the mark stays clear of the ring.
    if (mark != LensMark::none) {
        QPainterPath cross;
        if (mark == LensMark::plus) {
            cross.moveTo(6.5, 4.3);
            cross.lineTo(6.5, 8.7);
        }
        cross.moveTo(4.3, 6.5);
        cross.lineTo(8.7, 6.5);
        stroker.setWidth(1.4);
        result.addPath(stroker.createStroke(cross));
    }
    return result.simplified();
}

// A star of `points` tips `outer` from `centre`, the notches between them `inner` from it;
// the first tip points straight up.
QPainterPath star(QPointF centre, int points, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 2 * points; ++i) {
        // Even steps are tips and odd ones notches: with five points each step is 36 degrees,
        // putting tips at 0, 72, 144 and so on. Sine for x and minus cosine for y start at the top
        // and go clockwise, since y grows downwards.
        const double angle = M_PI * i / points;
        const double radius = i % 2 ? inner : outer;
        const QPointF point(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath seal(bool check)
{
    // A twelve-pointed rosette with the mark cut out of it.
    const QPainterPath rosette = star(QPointF(8, 8), 12, 8, 6.6);
    QPainterPath mark;
    if (check) {
        mark.moveTo(4.8, 8.2);
        mark.lineTo(7, 10.4);
        mark.lineTo(11.2, 5.8);
    } else {
        mark.moveTo(5.5, 5.5);
        mark.lineTo(10.5, 10.5);
        mark.moveTo(10.5, 5.5);
        mark.lineTo(5.5, 10.5);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(1.7);
    stroker.setCapStyle(Qt::RoundCap);
    // The mark is a hole and not a second colour, so whatever lies behind the pixmap shows through
    // it.
    return rosette.subtracted(stroker.createStroke(mark));
}

// Turns a centre line into an outline that render() can fill, since it only fills and never
// strokes. Half of `width` lies on each side, and the round caps lengthen an open line by as much
// at both ends. A closed line becomes a frame with an empty inside, as in Symbol::Box.
QPainterPath stroked(const QPainterPath &line, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath result = stroker.createStroke(line);
    result.setFillRule(Qt::WindingFill); // overlapping parts stay filled
    return result.simplified();
}

// A straight arrow from `tail` to `head`, its barbs at right angles to each other.
QPainterPath arrow(QPointF tail, QPointF head)
{
    // A vector of length 5 along the arrow; `tail` and `head` must differ, or this divides by
    // zero. From (2, 8) to (14, 8) it is (5, 0) and `across` is (0, 5), so the barbs end at (9,
    // 13) and (9, 3).
    const QPointF along = (head - tail) / std::hypot(head.x() - tail.x(), head.y() - tail.y()) * 5;
    const QPointF across(-along.y(), along.x());
    QPainterPath path;
    path.moveTo(tail);
    path.lineTo(head);
    path.moveTo(head - along + across);
    path.lineTo(head);
    path.lineTo(head - along - across);
    return stroked(path, 2);
}

QPainterPath closedLine(const QList<QPointF> &corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    // addPolygon() leaves the last corner unconnected; filling would not mind, but a stroke of the
    // path would lack its last side.
    path.closeSubpath();
    return path;
}

// Shared by Folder and FolderSettings, so a change here shows in both. The tab runs along the top
// to x 6, then slopes down to the body's edge at y 5.
QPainterPath folderShape()
{
    return closedLine({{1, 3.5}, {6, 3.5}, {7.5, 5}, {15, 5}, {15, 13.5}, {1, 13.5}});
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath ellipse(const QRectF &rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// A cog of `teeth` teeth around `centre`, `radius` to the tips, with its hole.
QPainterPath cog(QPointF centre, int teeth, double radius)
{
    QPainterPath teethPath;
    for (int i = 0; i < teeth; ++i) {
        const double angle = 2 * M_PI * i / teeth;
        const QPointF tip(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        teethPath.moveTo(centre);
        teethPath.lineTo(tip);
    }
    // For radius 7 the body's radius is 5.04 and the hole's 2.24. The teeth are lines from the
    // centre, so the hole has to be cut last or they would fill it.
    const double body = radius * 0.72;
    const double hole = radius * 0.32;
    return stroked(teethPath, 2.4)
        .united(ellipse(QRectF(centre.x() - body, centre.y() - body, 2 * body, 2 * body)))
        .subtracted(ellipse(QRectF(centre.x() - hole, centre.y() - hole, 2 * hole, 2 * hole)));
}

// The last of the three switches: what it does not know comes back as an empty path.
QPainterPath homeSymbol(Symbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case Symbol::Grid:
        // Squares of 3.7 at a pitch of 4.7 leave gaps of 1, and the last one ends at 14.6.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                path.addPath(roundedRect(QRectF(1.5 + column * 4.7, 1.5 + row * 4.7, 3.7, 3.7), 0.7));
        return path;
    case Symbol::Heart:
        // From the bottom tip up the left side to the notch at (8, 4.3), then down the right. The
        // right half mirrors the left, each x becoming 16 - x, so both halves must be changed
        // together.
        path.moveTo(8, 14.5);
        path.cubicTo(2, 10.5, 0.5, 7, 1.5, 4.5);
        path.cubicTo(2.5, 1.8, 6.5, 1.2, 8, 4.3);
        path.cubicTo(9.5, 1.2, 13.5, 1.8, 14.5, 4.5);
        path.cubicTo(15.5, 7, 14, 10.5, 8, 14.5);
        path.closeSubpath();
        return path;
    case Symbol::Clock:
        path.moveTo(8, 4);
        path.lineTo(8, 8);
        path.lineTo(11, 10);
        // The discs' radii, 7 and 5.4, leave a rim of 1.6, as wide as the hands. The hands are
        // added after the cut, which would otherwise remove them.
        return ellipse(QRectF(1, 1, 14, 14)).subtracted(ellipse(QRectF(2.6, 2.6, 10.8, 10.8))).united(stroked(path, 1.6));
    case Symbol::VideoCamera:
        return roundedRect(QRectF(1, 4, 10, 8), 1.8).united(closedLine({{11.5, 8}, {15, 4.5}, {15, 11.5}}));
    case Symbol::Gear:
        return cog(QPointF(8, 8), 8, 7);
    default:
        break;
    }
    return path;
}

QPainterPath organiserSymbol(Symbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case Symbol::MemoryCard: {
        // The slanted corner from (6, 1) to (3, 4) marks the card; the contacts are slots cut into
        // it near the top.
        path = closedLine({{6, 1}, {13, 1}, {13, 15}, {3, 15}, {3, 4}});
        for (double x : {6.0, 8.2, 10.4})
            path = path.subtracted(roundedRect(QRectF(x - 0.2, 2.5, 1.2, 3), 0.4));
        return path;
    }
    case Symbol::ExternalDrive:
        return roundedRect(QRectF(1, 4, 14, 8.5), 2.5).subtracted(ellipse(QRectF(11, 8.2, 2, 2)));
    case Symbol::InternalDrive:
        return roundedRect(QRectF(1, 5, 14, 7), 1.2)
            .subtracted(roundedRect(QRectF(3, 9.3, 6, 1.1), 0.5))
            .subtracted(ellipse(QRectF(11.3, 8.8, 1.8, 1.8)));
    case Symbol::Laptop:
        path = roundedRect(QRectF(2.5, 2.5, 11, 8), 1.2).subtracted(roundedRect(QRectF(4, 4, 8, 5.2), 0.4));
        path.addPath(closedLine({{0.5, 11.5}, {15.5, 11.5}, {14.5, 13.5}, {1.5, 13.5}}));
        return path.simplified();
    case Symbol::Person:
        // The shoulders' ellipse runs below the disc, so it is limited to a circle of radius 5.8
        // within the disc's 7: a rim of 1.2 remains under them.
        return ellipse(QRectF(1, 1, 14, 14))
            .subtracted(ellipse(QRectF(5.5, 3.5, 5, 5)))
            .subtracted(ellipse(QRectF(3.2, 9.8, 9.6, 8)).intersected(ellipse(QRectF(2.2, 2.2, 11.6, 11.6))));
    case Symbol::Calendar:
        // The window is cut first and the day cells are placed inside it; the strip above y 6.2
        // stays solid as the calendar's head.
        path = roundedRect(QRectF(1.5, 2.5, 13, 12), 2).subtracted(roundedRect(QRectF(3, 6.2, 10, 6.8), 0.5));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                path.addRect(QRectF(4.2 + column * 2.9, 7.4 + row * 2.8, 1.7, 1.6));
        return path.simplified();
    case Symbol::Camera:
        // The lens hole, radius 3.4, is cut through body and hump alike, then a disc of radius 1.7
        // is put back at the same centre, which leaves a clear ring between them.
        return roundedRect(QRectF(1, 4.5, 14, 9.5), 2)
            .united(roundedRect(QRectF(5, 2.5, 6, 3), 1))
            .subtracted(ellipse(QRectF(4.6, 5.8, 6.8, 6.8)))
            .united(ellipse(QRectF(6.3, 7.5, 3.4, 3.4)));
    case Symbol::Folder:
        return folderShape();
    case Symbol::SelectsFolder:
        // The star is cut last because the rear card's outline passes through its area and would
        // show inside it if joined afterwards.
        return stroked(roundedRect(QRectF(4.5, 1.5, 10, 10), 2), 1.3)
            .united(roundedRect(QRectF(1, 4.5, 11, 11), 2))
            .subtracted(star(QPointF(6.5, 10.2), 5, 3.8, 1.6));
    case Symbol::ChevronRight:
        path.moveTo(5.5, 2);
        path.lineTo(11, 8);
        path.lineTo(5.5, 14);
        return stroked(path, 2.6);
    case Symbol::ArrowDown: return arrow(QPointF(8, 2), QPointF(8, 14));
    case Symbol::ArrowRight: return arrow(QPointF(2, 8), QPointF(14, 8));
    case Symbol::Tick:
        path.moveTo(2.5, 8.5);
        path.lineTo(6.3, 12.3);
        path.lineTo(13.5, 3.8);
        return stroked(path, 2.4);
    case Symbol::Warning: {
        QPainterPath stroke;
        stroke.moveTo(8, 5.8);
        stroke.lineTo(8, 9.6);
        return stroked(closedLine({{8, 1.5}, {15, 14.2}, {1, 14.2}}), 1.2)
            .subtracted(stroked(stroke, 1.9))
            .subtracted(ellipse(QRectF(7, 11, 2, 2)));
    }
    case Symbol::FolderSettings: {
        // A cog: a ring with four spokes across it, in a notch cut out of the folder.
        QPainterPath spokes;
        // Each spoke runs through the centre to both sides, so four lines at 45 degrees give eight
        // teeth.
        for (int i = 0; i < 4; ++i) {
            const double angle = M_PI * i / 4;
            spokes.moveTo(12.3 + 3.3 * std::cos(angle), 11.3 + 3.3 * std::sin(angle));
            spokes.lineTo(12.3 - 3.3 * std::cos(angle), 11.3 - 3.3 * std::sin(angle));
        }
        // The notch must be cut before the cog is added, or it would erase it. Its radius of 4
        // just clears the teeth, which reach 3.3 plus 0.6 for their round caps.
        return folderShape()
            .subtracted(ellipse(QRectF(8.3, 7.3, 8, 8)))
            .united(stroked(spokes, 1.2).subtracted(ellipse(QRectF(11, 10, 2.6, 2.6))))
            .united(stroked(ellipse(QRectF(10, 9, 4.6, 4.6)), 1.6));
    }
    default:
        break;
    }
    return homeSymbol(symbol);
}

QPainterPath drawn(Symbol symbol)
{
    QPainterPath path;
    // Needed where parts appended to `path` overlap, as the bars of Crop do: the default odd-even
    // rule would leave their crossings empty.
    path.setFillRule(Qt::WindingFill);
    switch (symbol) {
    case Symbol::Magnifier: return magnifier(LensMark::none);
    case Symbol::PlusMagnifier: return magnifier(LensMark::plus);
    case Symbol::MinusMagnifier: return magnifier(LensMark::minus);
    case Symbol::RotateLeft: return arrowArc(false);
    case Symbol::RotateRight: return arrowArc(true);
    case Symbol::Info:
        path.addEllipse(QRectF(6.9, 2.5, 2.2, 2.2));
        path.addRoundedRect(QRectF(7, 6, 2, 7.5), 0.8, 0.8);
        return path;
    case Symbol::Crop:
        // Two L shapes, one with its corner at the bottom left and one at the top right, crossing
        // to frame an open square.
        path.addRect(QRectF(4, 1, 1.8, 11));
        path.addRect(QRectF(4, 10.2, 11, 1.8));
        path.addRect(QRectF(1, 4, 11, 1.8));
        path.addRect(QRectF(10.2, 4, 1.8, 11));
        return path.simplified();
    case Symbol::Box: return stroked(roundedRect(QRectF(2.5, 2.5, 11, 11), 2), 1.5);
    case Symbol::TickedBox: {
        QPainterPath tick;
        tick.moveTo(5, 8.3);
        tick.lineTo(7.2, 10.5);
        tick.lineTo(11.2, 5.5);
        // The box has the same measures as Symbol::Box, so switching between the two does not move
        // the frame.
        return stroked(roundedRect(QRectF(2.5, 2.5, 11, 11), 2), 1.5).united(stroked(tick, 1.8));
    }
    case Symbol::Pencil: {
        // A pencil lying from the top right to its point at the bottom left, its point cut
        // off from the body by a gap.
        QPainterPath gap;
        // The cut runs slightly past both long edges of the body, so the point is fully separated.
        gap.moveTo(2.5, 9.5);
        gap.lineTo(6.5, 13.5);
        return closedLine({{11, 1.5}, {14.5, 5}, {5, 14.5}, {1.5, 14.5}, {1.5, 11}}).subtracted(stroked(gap, 1));
    }
    case Symbol::PaperPlane:
        path.moveTo(1, 7.5);
        path.lineTo(15, 1);
        path.lineTo(9.5, 15);
        path.lineTo(7.5, 9);
        path.closeSubpath();
        return path;
    case Symbol::CheckSeal: return seal(true);
    case Symbol::CrossSeal: return seal(false);
    case Symbol::Stack: {
        // A card with the edges of two more peeking out above it.
        path.addRoundedRect(QRectF(1, 6, 14, 9), 1.5, 1.5);
        path.addRoundedRect(QRectF(2.5, 3.5, 11, 1.6), 0.8, 0.8);
        path.addRoundedRect(QRectF(4, 1, 8, 1.6), 0.8, 0.8);
        return path;
    }
    case Symbol::Play:
        path.moveTo(3.5, 1.5);
        path.lineTo(14, 8);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        return path;
    case Symbol::Pause:
        path.addRoundedRect(QRectF(3, 2, 3.5, 12), 0.8, 0.8);
        path.addRoundedRect(QRectF(9.5, 2, 3.5, 12), 0.8, 0.8);
        return path;
    // The door reaches to 15.5, below the walls' foot at 15, so the cut is open at the bottom.
    case Symbol::House:
        // A roof over the walls, the door cut out of them.
        return closedLine({{8, 1}, {15.5, 8}, {13, 8}, {13, 15}, {3, 15}, {3, 8}, {0.5, 8}})
            .subtracted(roundedRect(QRectF(6.5, 10, 3, 5.5), 0.6));
    default:
        return organiserSymbol(symbol);
    }
}

QPixmap render(Symbol symbol, QSizeF size, const QColor &tint, qreal ratio)
{
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the symbol covers only part of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller side decides the scale and the rest becomes equal margins: a size of 32 by 20
    // gives a scale of 1.25, a drawing 20 wide and a shift of 6 to the right. The shift comes
    // before scale() so that it counts in points, not in box units.
    const double scale = std::min(size.width(), size.height()) / 16;
    painter.translate((size.width() - 16 * scale) / 2, (size.height() - 16 * scale) / 2);
    painter.scale(scale, scale);
    painter.fillPath(drawn(symbol), tint);
    return pixmap;
}

} // namespace

namespace Symbols {

bool blank(const QPixmap &pixmap)
{
    // A pixmap without alpha becomes fully opaque here and so is not blank. A null one has no
    // pixels to check and counts as blank.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

QPixmap pixmap(Symbol symbol, QSizeF size, const QColor &tint, qreal ratio)
{
    // One store for all callers, kept until the program ends. It holds pixmaps, so it belongs to
    // the main thread and needs the application object to exist. The maker captures the arguments
    // by reference and must therefore run before this call returns.
    static TintedPixmaps made;
    return made.get(QString::number(int(symbol)), size, tint, ratio, [&] { return render(symbol, size, tint, ratio); });
}

} // namespace Symbols
