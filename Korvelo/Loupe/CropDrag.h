#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <optional>
#include <variant>

// One drag of the loupe's crop tool, from press to release. The crop frame stands still
// in the middle of the loupe and the picture moves under it: a press inside the frame
// moves the picture, within 8 points of an edge resizes the frame, outside it turns the
// picture, and with Ctrl draws a line the picture is then levelled along. Points are in
// the loupe's y-up coordinates; rectangles are crops (see CropGeometry.h).
//
// Thread: any (pure).
struct CropDrag
{
    struct Move
    {
        QPointF start;
        QRectF rect;
    };
    struct Resize
    {
        QRectF rect;
        bool left = false;
        bool right = false;
        bool top = false; // on screen: the crop's smaller y
        bool bottom = false;
        QSizeF grab; // how far inside the frame's nearer edges the press was
    };
    struct Rotate
    {
        double startPointerAngle = 0; // radians, about the frame's centre
        QRectF rect;
        double startAngle = 0; // degrees
    };
    struct Level
    {
        QPointF start;
    };

    // What a drag works against, fixed while it lasts.
    struct Setting
    {
        QSizeF fit;       // the picture fitted into the picture area inset by 24 points
        QPointF centre;   // the picture area's centre
        std::optional<QSizeF> pictureFrame;
        double cropAngle = 0;
        std::optional<double> cropAspect; // width ÷ height in picture pixels; none: free
        bool shiftFreesCrop = true;
    };

    // The crop and angle a drag has reached.
    struct Reached
    {
        QRectF rect;
        std::optional<double> angle; // set by turning only
    };

    std::variant<Move, Resize, Rotate, Level> kind;

    // The drag a press at `point` starts, with the crop `start` in the frame `frame`.
    static CropDrag begin(QPointF point, const QRectF &start, double cropAngle, const QRectF &frame, bool command);

    // The crop with the pointer at `point`; none for a level line, which changes no crop
    // until it ends.
    std::optional<Reached> update(QPointF point, Qt::KeyboardModifiers modifiers, const Setting &setting) const;

    // The angle a level line from `from` to `to` sets; none for a line of 12 points or
    // shorter, which is ignored.
    static std::optional<double> levelAngle(QPointF from, QPointF to, double cropAngle);

    template<typename Kind>
    bool is() const
    {
        return std::holds_alternative<Kind>(kind);
    }
};
