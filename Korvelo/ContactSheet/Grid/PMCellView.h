#pragma once

#include <QList>
#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;
class QPainter;
class QWidget;

// One photo's cell on the contact sheet: its state, the one painter that draws it and the
// hit-tests of its parts. Not a widget: the grid keeps no object per photo; it fills a
// cell from its data source for each photo it paints or is clicked, so every field,
// including the callbacks, is the data source's to set (the grid sets `selected`,
// `hovering` and `size`).
//
// Coordinates are the cell's own, (0, 0) at its top left, y growing downward, in points.
// Thread: main thread only.
struct PMCellView
{
    enum class HoverButton { Preview, RotateLeft, RotateRight, Info };
    enum class Mark { Uploaded, Credentials, LiveRequest, Crop };
    // What a press in the cell came to.
    enum class Press {
        PassOn,    // not the cell's: the grid selects or drags
        Handled,   // the tag box or a star took it
        ClassMenu, // the pill beside the stars: the caller pops classMenu() at classMenuPoint()
    };

    QString name;        // the name line: file name, plus " + " and the companion's extension
    QStringList labels;  // the label lines under the name
    int rating = 0;      // 0 ... 5
    int colorClass = 0;  // 0 (none) ... 8
    bool tagged = false;
    bool selected = false;
    int stackCount = 1;      // photos in the stack the cell stands for
    int insideRating = 0;    // highest rating among the stack's other photos
    QList<int> insideColors; // classes of the stack's other photos, ascending, without 0 and the cell's own
    std::optional<QString> duration; // videos only: "360 " for a 360-degree video, then the duration
    bool hovering = false;
    bool hasCrop = false;
    bool sent = false;        // sent as a live request
    bool transferred = false; // uploaded
    std::optional<Provenance::Report> credentials; // the photo's Content Credentials check
    QString url;              // the photo's file, what a drag carries
    QPixmap picture;          // the thumbnail; null while none is loaded
    bool noPicture = false;   // the file holds no picture to show (a RAW file without a preview)
    QSizeF size;              // the cell's width and height

    std::function<void(bool option)> onTag;
    std::function<void(int rating, bool option)> onRate;
    std::function<void(int colorClass, bool option)> onClass;
    std::function<void()> onPreview;
    std::function<void(bool clockwise)> onRotate;
    std::function<void()> onInfo;

    // Geometry. The label band is the cell's foot: name line, label lines, pill, tag box.
    static double labelBandHeight(int labelCount);
    QRectF pictureArea() const;
    QRectF pictureFrame() const;
    // The thumbnail's own fitted rectangle; the picture area when there is no picture or
    // the fitted one is under 64 points wide or high.
    QRectF pictureRect() const;
    // The pressed spot as fractions (0 ... 1) of the fitted picture, for a point within it
    // or within 4 points of it; none without a picture.
    std::optional<QPointF> imageFraction(QPointF point) const;
    QRectF pillRect() const;
    QRectF starRect(int index) const;
    QRectF tagRect() const;
    QRectF hoverButtonRect(HoverButton button) const;
    // The hover button at `point`, only while hovering.
    std::optional<HoverButton> hoverButtonAt(QPointF point) const;
    // Where a mark is drawn, when it shows: none while hovering. The seal shows for
    // credentials that were found and could be read, and for an address of credentials
    // kept elsewhere (grey: nothing was fetched or checked).
    std::optional<QRectF> markRect(Mark mark) const;

    // A press at `point` ("option" is the Alt key): the tag box calls onTag, a star onRate
    // (the current top star lowers the rating by one).
    Press press(QPointF point, bool option) const;
    // Where the class menu pops up for a press at `point`: its x, 2 points below the pill.
    QPointF classMenuPoint(QPointF point) const;
    // Classes 1 ... 8, then "None", the current one checked; choosing calls onClass with
    // the class and `option`. Owned by the caller.
    QMenu *classMenu(bool option, QWidget *parent) const;
    // The badge beside the name: "×" and the count for a stack, "▶ " and the duration for a
    // video (trimmed of spaces and tabs), else empty.
    QString badge() const;
    // Presses a hover button: calls its callback when set.
    void trigger(HoverButton button) const;
    // The tooltip of what lies at `point`; empty for none.
    QString toolTip(QPointF point) const;
    // What a screen reader says for a button or a mark. The uploaded dot has no text of its
    // own and is named by its tooltip.
    // What a cell without a picture says in its picture's place.
    static QString noPictureNote() { return QStringLiteral("No preview in this file"); }
    static QString accessibleName(HoverButton button);
    QString accessibleName(Mark mark) const;
    // The tooltip of a button or a mark; empty for none.
    static QString toolTip(HoverButton button);
    QString toolTip(Mark mark) const;

    // Draws the whole cell at (0, 0): backgrounds, text, pill, stars, tag box, the picture,
    // and the hover buttons or the marks. The background is opaque and fills the cell's
    // rectangle, so nothing under a cell drawn at whole device pixels shows through.
    void paint(QPainter &painter) const;
    // The new look's drop shadow of a cell of `size`, drawn around (0, 0) before the cell.
    static void paintShadow(QPainter &painter, QSizeF size);
    // How far the drop shadow reaches beyond the cell on every side, in points.
    static constexpr int shadowReach = 6;

private:
    std::optional<QRectF> fittedPicture() const;
    void paintBackground(QPainter &painter) const;
    void drawBackground(QPainter &painter) const;
    void paintText(QPainter &painter) const;
    void paintPill(QPainter &painter) const;
    static void drawPill(QPainter &painter, const QRectF &pill, const QColor &color);
    void paintStars(QPainter &painter) const;
    void drawStars(QPainter &painter) const;
    void paintTagBox(QPainter &painter) const;
    void drawTagBox(QPainter &painter) const;
    void paintPicture(QPainter &painter) const;
    void paintNoPictureNote(QPainter &painter) const;
    void paintHoverButtons(QPainter &painter) const;
    void paintMarks(QPainter &painter) const;
    void paintSeal(QPainter &painter, const QRectF &rect) const;
};
