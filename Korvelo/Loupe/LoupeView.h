#pragma once

#include "Korvelo/Loupe/CropDrag.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QTimer;
class QTransform;
class Pano360View;
class SegmentedControl;
class StackPanel;
class VideoPlayerView;

// The preview window's large single-photo view. It owns no photo model: its owner puts
// pictures, bar texts, a zoom state and a crop into it and answers the callbacks it
// fires (the `on...` members, skipped while unset). It paints, bottom to top: the fitted
// picture or the zoomed one, the clipping overlay (unsmoothed), the shield that dims or
// masks what lies outside the crop, the crop tool's guides and handles and the level
// line. Along its bottom edge runs the 34-point info bar; the stack panel sits in the
// lower right corner of the picture area; a video player or the 360-degree viewer is
// placed over the picture area, below the stack panel.
//
// Coordinates in this interface are the loupe's own, as the geometry it shares with the
// preview window is written: y grows upward from the bottom edge (see LoupeGeometry.h).
// `fromWidget` and `toWidget` convert Qt's y-down widget positions. Zoom fractions count
// from the picture's bottom-left corner; crop rectangles from its top-left corner.
//
// Thread: main thread only.
class LoupeView : public QWidget
{
    Q_OBJECT

public:
    // What the picture shows: a loupe-size preview or full image, a thumbnail standing in,
    // the previous picture because none was given, or nothing.
    enum class Shown { full, thumb, stale, empty };

    // The pointer shapes over the loupe, as `cursorAt` chooses them.
    enum class Pointer { arrow, zoomIn, zoomOut, closedHand, openHand, rotate, crosshair, resizeLeftRight, resizeUpDown };

    explicit LoupeView(QWidget *parent = nullptr);
    ~LoupeView() override;

    // ---- picture, bar and overlays ----

    // With an image: shows it, `shown` becomes `quality`. Without one (a null image): the
    // picture stays and `shown` becomes `stale`, or `empty` when there is none.
    // `shownURL` becomes `url` either way.
    void setImage(const QImage &image, const QString &url, Shown quality);
    Shown shown() const { return m_shown; }
    QString shownURL() const { return m_shownURL; }

    // The bar's texts; `badges` is rich text.
    void showInfo(const QString &name, const QString &exposure, const QString &badges);
    // The owner's image of the picture's clipped pixels, laid over the picture and
    // magnified without smoothing; a null image hides it.
    void showClipping(const QImage &overlay);
    const QImage &clipping() const { return m_clipping; }

    // Bare mode: no bar, the picture area is the whole view.
    bool bare() const { return m_bare; }
    void setBare(bool bare);
    // The reference loupe has no stack panel, zoom control or zoom label.
    bool isReference() const { return m_reference; }
    void setReference(bool reference);
    // The colour behind the picture: white 0.09, or black in bare full-screen mode.
    QColor background() const { return m_background; }
    void setBackground(const QColor &colour);

    QRectF pictureArea() const;
    QPointF centre() const;
    // The picture's pixel size; none without a picture.
    std::optional<QSizeF> pictureSize() const;
    std::optional<QRectF> fittedFrame() const;
    // Where the picture lies: the zoomed frame, else the cropped presentation's, else the
    // fitted frame.
    std::optional<QRectF> pictureFrame() const;
    // The fitted frame's width in device pixels (scale 2 in no window).
    std::optional<double> fittedPixelWidth() const;
    // Device pixels a point: the window's, 2 in no window.
    double backingScale() const;

    // Places the picture and the overlays for the zoom and crop state. The owner calls it
    // after changing the crop; the loupe itself on layout, zooming, panning and crop drags.
    void layoutOverlays();
    // Places the bar's fields, the picture, hosted media and the stack panel.
    void layOut();

    bool showsMedia() const { return m_player || m_pano; }

    StackPanel *stackPanel() const { return m_stackPanel; }
    QWidget *bar() const { return m_bar; }
    QLabel *nameField() const { return m_nameField; }
    QLabel *exposureField() const { return m_exposureField; }
    QLabel *badgeField() const { return m_badgeField; }
    QLabel *zoomLabel() const { return m_zoomLabel; }
    SegmentedControl *zoomControl() const { return m_zoomControl; }

    // ---- zoom, pan and pointer ----

    // The zoom control's amounts, in segment order; none is "Fit".
    static const std::array<std::optional<double>, 5> barPresets;
    // The amounts the owner steps through.
    static const std::array<double, 11> zoomAmounts;
    // The wheel's action: "previewWheelAction", else "zoom"/"none" from the older
    // Boolean "wheelZooms", else "zoom".
    static QString wheelAction();

    // Enters or refreshes the zoomed state: `image` at `amount` (× `scale` when the image
    // differs in size from the photo the amount refers to), with `fraction` of it at
    // `point`. Amount 1, scale 1 shows one image pixel per device pixel.
    void showZoomed(const QImage &image, double amount, double scale, QPointF fraction, QPointF point);
    void showFitted();
    void clampZoom();
    // When zoomed: puts `fraction` of the picture at the centre of the picture area.
    void centreZoom(QPointF fraction);
    std::optional<QPointF> zoomCentreFraction() const;
    std::optional<QPointF> imageFraction(QPointF point) const;
    // The bar's read-out: "Fit" when fitted, else the preset equal to `amount` (none for
    // other amounts), and the label's text.
    void showZoomState(bool zoomed, double amount, const QString &readout);

    bool zoomed() const { return m_zoomed; }
    double zoomFactor() const { return m_zoomFactor; }
    std::optional<QRectF> zoomFrame() const;
    // The last zooming click or zoom step inside the picture area.
    std::optional<QPointF> lastClick() const { return m_lastClick; }
    bool hasPendingClick() const;

    // ---- the part in view made sharp ----

    // The part of the zoomed picture in view: fractions of it, y down from its top, as crop
    // rectangles are; none when not zoomed.
    std::optional<QRectF> visibleFraction() const;
    QSize visibleOnScreen() const;
    // Lays `picture`, the part `covered` (fractions, y down) of the photo, over
    // the zoomed picture while that is a smaller stand-in, until another picture is zoomed
    // or the loupe leaves the zoom. Ignored when not zoomed, and when the zoomed picture
    // is already as sharp.
    void showSharpRegion(const QImage &picture, const QRectF &covered);
    const QImage &sharpRegion() const { return m_sharpRegion; }
    // Zoomed on a picture smaller than the photo: the owner may answer with the part in
    // view (showSharpRegion), at least as many pixels as the `onScreen` device pixels it
    // fills, while the whole photo is still being decoded.
    std::function<void(QRectF fraction, QSize onScreen)> onSharpRegionWanted;

    std::function<void(QPointF fraction)> onZoomIn;
    std::function<void()> onZoomOut;
    std::function<void(std::optional<double> amount)> onZoomAmount;
    std::function<void(int direction, std::optional<QPointF> fraction)> onZoomStep;
    std::function<void(int direction)> onWheelStep;
    std::function<void(QPointF centreFraction)> onPanned;
    std::function<void()> onDoubleClick;
    // The owner's context menu, which the owner keeps; none shows nothing.
    std::function<QMenu *()> onContextMenu;
    // Called first on every press.
    std::function<void()> onActivate;
    // The time zoom and photo steps are spaced by; the steady clock unless a test sets it.
    std::function<std::chrono::steady_clock::time_point()> clock;

    // The pointer's shape at a point (y-up).
    Pointer cursorAt(QPointF point) const;

    QPointF fromWidget(QPointF widgetPoint) const;
    QPointF toWidget(QPointF point) const;
    QRectF toWidget(const QRectF &rect) const;

    // ---- crop ----

    // The photo's crop: fractions of the picture, y down from its top; none is the whole
    // picture. The owner calls layoutOverlays() after setting either.
    std::optional<QRectF> cropRect() const { return m_cropRect; }
    void setCropRect(const std::optional<QRectF> &rect) { m_cropRect = rect; }
    double cropAngle() const { return m_cropAngle; }
    void setCropAngle(double degrees) { m_cropAngle = degrees; }
    bool cropTool() const { return m_cropTool; }
    void setCropTool(bool on);
    std::optional<double> cropAspect() const { return m_cropAspect; }
    void setCropAspect(std::optional<double> aspect) { m_cropAspect = aspect; }
    bool shiftFreesCrop() const { return m_shiftFreesCrop; }
    void setShiftFreesCrop(bool frees) { m_shiftFreesCrop = frees; }
    bool showCropped() const { return m_showCropped; }
    void setShowCropped(bool on);

    // A drag ended with a rectangle or angle other than the photo's.
    std::function<void(QRectF rect, double angle)> onCropChanged;

    bool cropFits(const QRectF &rect, std::optional<double> angle = std::nullopt) const;
    QRectF cropFitted(const QRectF &rect, double angle) const;
    QRectF cropRotated(const QRectF &rect, double from, double to) const;
    // Applies the drag under way at a point (y-up).
    void updateCropDrag(QPointF point, Qt::KeyboardModifiers modifiers);
    // Reshapes the drag under way for changed modifier keys; false without one.
    bool reapplyCropDrag(Qt::KeyboardModifiers modifiers);

    std::optional<CropDrag> cropDrag() const { return m_cropDrag; }
    std::optional<QRectF> dragCrop() const { return m_dragCrop; }
    std::optional<double> dragAngle() const { return m_dragAngle; }
    // Where the whole picture lies while shown cropped.
    std::optional<QRectF> croppedFrame() const { return m_croppedFrame; }
    // The crop tool's fit: the picture fitted into the picture area inset by 24 points.
    std::optional<QRectF> cropToolFit() const;
    // The crop tool's frame for the crop being shown or dragged.
    std::optional<QRectF> cropToolFrame() const;

    // What the overlays hold, for the owner's checks and the tests: paths in y-up points.
    bool shieldShown() const { return m_shield.shown; }
    QPainterPath shieldPath() const { return m_shield.path; }
    bool guidesShown() const { return m_guides.shown; }
    QPainterPath guidesPath() const { return m_guides.path; }
    bool levelLineShown() const { return m_levelLine.has_value(); }

    // ---- video and 360-degree media ----

    // Shows the video of a file, or removes the player when given none. The same file
    // again leaves the video undisturbed.
    void showVideo(const std::optional<QString> &file);
    // Shows a 360-degree recording made of `files`, or removes the viewer when empty.
    void show360(const QStringList &files);
    // Plays or pauses whatever is hosted, the 360-degree viewer first.
    void togglePlayback();
    VideoPlayerView *player() const { return m_player; }
    Pano360View *pano() const { return m_pano; }
    // Makes the 360-degree viewer; without it show360() shows nothing.
    std::function<Pano360View *()> makePano360;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A picture's placement, as the layers of the view were: a picture of `size` points
    // whose centre, turned clockwise by `angle` degrees about the picture's centre and
    // then moved by `shift`, lies at `position` (all y-up).
    struct Placement
    {
        QSizeF size;
        QPointF position;
        double angle = 0;
        QPointF shift;
    };
    struct Overlay
    {
        bool shown = false;
        QPainterPath path;
        QColor fill;
        QColor stroke;
    };
    struct Press
    {
        QPointF at;
        bool command = false;
        int clicks = 1;
    };

    void buildBar();
    void layOutBar();
    void placeStackPanel();
    void placeMedia();
    void refreshCursor();

    // The picture's layout branches.
    void layOutCropTool(const QRectF &fit);
    void layOutCropped(const QRectF &crop);
    void layOutUncropped();
    // The photo's crop when it is one that can be shown (none for a rectangle outside the
    // picture, an empty one or a non-finite angle).
    std::optional<QRectF> usableCrop() const;
    // The rectangle and angle being shown: the drag's, else the photo's.
    std::optional<QRectF> shownCropRect() const;
    double shownCropAngle() const;
    CropDrag::Setting cropSetting(const QRectF &fit) const;

    // Pointer handling.
    void beginCropDrag(QPointF point, bool command);
    void endCropDrag(QPointF point);
    void pan(QPointF point);
    void release(QPointF point, bool command, int clicks);
    void singleClick(QPointF point, bool command);
    void zoomStep(int direction, QPointF point);
    bool stepSpacedBy(double seconds);
    void setCommandDown(bool down);

    void paintPicture(QPainter &painter, const QRectF &exposed);
    void paintSharpRegion(QPainter &painter, const QRectF &frame, const QRectF &exposed);
    void dropSharpRegion() { m_sharpRegion = QImage(); }
    void paintOverlays(QPainter &painter);
    QTransform placementTransform(const Placement &placement) const;

    Shown m_shown = Shown::empty;
    QString m_shownURL;
    QImage m_image;
    QImage m_clipping;
    Placement m_imagePlacement;
    bool m_bare = false;
    bool m_reference = false;
    QColor m_background;
    QString m_exposureText;

    QWidget *m_bar;
    QLabel *m_nameField;
    QLabel *m_exposureField;
    QLabel *m_badgeField;
    QLabel *m_zoomLabel;
    SegmentedControl *m_zoomControl;
    StackPanel *m_stackPanel;

    bool m_zoomed = false;
    double m_zoomFactor = 1;
    QImage m_zoomImage;
    QRectF m_zoomFrame;
    bool m_zoomSharp = false;
    QImage m_sharpRegion;
    QRectF m_sharpCovered;
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_pressedAt;
    bool m_dragged = false;
    bool m_commandDown = false;
    Press m_press;
    Press m_pendingPress; // the single click the pending-click timer will perform
    QTimer *m_pendingClick;
    std::optional<QPointF> m_lastClick;
    double m_pinchSum = 0;
    double m_scrollSum = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastStep;

    std::optional<QRectF> m_cropRect;
    double m_cropAngle = 0;
    bool m_cropTool = false;
    std::optional<double> m_cropAspect;
    bool m_shiftFreesCrop = true;
    bool m_showCropped = false;
    std::optional<CropDrag> m_cropDrag;
    std::optional<QRectF> m_dragCrop;
    std::optional<double> m_dragAngle;
    std::optional<QPointF> m_lastCropDragPoint;
    std::optional<QRectF> m_croppedFrame;
    Overlay m_shield;
    Overlay m_guides;
    std::optional<QLineF> m_levelLine;

    VideoPlayerView *m_player = nullptr;
    Pano360View *m_pano = nullptr;
};
