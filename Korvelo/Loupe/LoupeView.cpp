// The loupe's picture, bar and overlays; zooming and the pointer are in
// LoupeView_Pointer.cpp, the crop tool in LoupeView_Crop.cpp, media in LoupeView_Media.cpp.
#include "Korvelo/Loupe/LoupeView.h"

#include "Korvelo/Loupe/CropGeometry.h"
#include "Korvelo/Loupe/LoupeBarLayout.h"
#include "Korvelo/Loupe/LoupeGeometry.h"
#include "Korvelo/Loupe/Pano360View.h"
#include "Korvelo/Loupe/VideoPlayerView.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/SheetChrome/StackPanel.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>

namespace {

const QColor standardBackground = QColor::fromRgbF(0.09, 0.09, 0.09);
const QColor barBackground = QColor::fromRgbF(0.13, 0.13, 0.13);
const QColor labelColour = QColor::fromRgbF(1, 1, 1, 0.85);
const QColor secondaryLabelColour = QColor::fromRgbF(1, 1, 1, 0.55);

QLabel *barLabel(QWidget *bar, const QString &name, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(bar);
    label->setAccessibleName(name);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // QLabel's automatic format could take a file name with angle brackets for rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString presetLabel(std::optional<double> amount)
{
    return amount ? QStringLiteral("%1%").arg(qRound(*amount * 100)) : QStringLiteral("Fit");
}

} // namespace

// The order is that of the control's segments: a segment's index is used directly as an index
// here, and the first entry, without an amount, means fit.
const std::array<std::optional<double>, 5> LoupeView::barPresets{std::nullopt, 0.5, 1.0, 2.0, 4.0};
const std::array<double, 11> LoupeView::zoomAmounts{0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 7, 8};

// The labels and the zoom control are created as children of m_bar, so the class must declare
// m_bar before them: members are initialised in the order of declaration, not of this list.
LoupeView::LoupeView(QWidget *parent)
    : QWidget(parent)
    , clock([] { return std::chrono::steady_clock::now(); })
    , m_background(standardBackground)
    , m_bar(new QWidget(this))
    , m_nameField(barLabel(m_bar, QStringLiteral("File name"), 13, QFont::Normal, secondaryLabelColour))
    , m_exposureField(barLabel(m_bar, QStringLiteral("Exposure"), 13, QFont::Medium, labelColour))
    , m_badgeField(new QLabel(m_bar))
    , m_zoomLabel(barLabel(m_bar, QStringLiteral("Zoom level"), 12, QFont::Normal, secondaryLabelColour))
    , m_zoomControl(new SegmentedControl(QStringLiteral("Zoom"), m_bar))
    , m_stackPanel(new StackPanel(this))
    , m_pendingClick(new QTimer(this))
{
    setAccessibleName(QStringLiteral("Loupe"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    buildBar();
    m_pendingClick->setSingleShot(true);
    // The timer is the loupe's child, so a click still waiting dies with the loupe.
    connect(m_pendingClick, &QTimer::timeout, this,
            [this] { singleClick(m_pendingPress.at, m_pendingPress.command); });
    m_stackPanel->installEventFilter(this);
    // Gives the bar and the overlays a first layout, before a resize event arrives.
    layOut();
}

LoupeView::~LoupeView() = default;

void LoupeView::buildBar()
{
    m_bar->setAccessibleName(QStringLiteral("Info bar"));
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, barBackground);
    m_bar->setPalette(palette);
    m_badgeField->setAccessibleName(QStringLiteral("Badges"));
    m_badgeField->setTextFormat(Qt::RichText);
    // The owner colours its badges; text it leaves plain must still read on the dark bar.
    QPalette badgePalette = m_badgeField->palette();
    badgePalette.setColor(QPalette::WindowText, labelColour);
    m_badgeField->setPalette(badgePalette);
    m_zoomLabel->setText(QStringLiteral("Zoom"));
    for (const std::optional<double> amount : barPresets)
        m_zoomControl->addSegment(presetLabel(amount), {}, presetLabel(amount));
    m_zoomControl->setSelectedSegment(0);
    connect(m_zoomControl, &SegmentedControl::activated, this, [this](int index) {
        // The loupe does not zoom here; the amount goes to the callback, if one is set. A negative
        // index counts as the first preset, fit, while one past the end would make at() throw.
        if (onZoomAmount)
            onZoomAmount(barPresets.at(std::max(0, index)));
        // Keys reach the loupe again rather than the control.
        setFocus(Qt::OtherFocusReason);
    });
}

void LoupeView::setImage(const QImage &image, const QString &url, Shown quality)
{
    // A null image does not wipe the picture: the earlier pixels stay and are marked stale, or
    // empty if there were none. The URL is stored in both cases, so it can belong to a picture
    // other than the pixels kept.
    if (!image.isNull()) {
        m_image = image;
        m_shown = quality;
    } else {
        m_shown = m_image.isNull() ? Shown::empty : Shown::stale;
    }
    m_shownURL = url;
    layoutOverlays();
    refreshCursor();
}

void LoupeView::showInfo(const QString &name, const QString &exposure, const QString &badges)
{
    m_nameField->setText(name);
    // The full text is kept apart from the label, which may hold a shortened copy. A bar that
    // widens again is laid out from this one.
    m_exposureText = exposure;
    m_badgeField->setText(badges);
    layOut();
}

void LoupeView::showClipping(const QImage &overlay)
{
    m_clipping = overlay;
    layoutOverlays();
}

void LoupeView::setBare(bool bare)
{
    m_bare = bare;
    m_bar->setVisible(!bare);
    // The picture area gains or loses the bar's height, so the media, overlays and stack panel all
    // have to move too.
    layOut();
}

void LoupeView::setReference(bool reference)
{
    m_reference = reference;
    // Otherwise the panel's visibility is the owner's, as its stack decides.
    if (reference)
        m_stackPanel->hide();
    // layOutBar settles the label's visibility again but leaves the control's alone, so the
    // control is hidden or shown here.
    m_zoomControl->setVisible(!reference);
    m_zoomLabel->setVisible(!reference);
    layOut();
}

void LoupeView::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

QRectF LoupeView::pictureArea() const
{
    return LoupeGeometry::pictureArea(QSizeF(size()), m_bare);
}

QPointF LoupeView::centre() const
{
    return pictureArea().center();
}

std::optional<QSizeF> LoupeView::pictureSize() const
{
    if (m_image.isNull())
        return std::nullopt;
    return QSizeF(m_image.size());
}

std::optional<QRectF> LoupeView::fittedFrame() const
{
    return LoupeGeometry::fitted(pictureSize(), pictureArea());
}

std::optional<QRectF> LoupeView::pictureFrame() const
{
    if (m_image.isNull())
        return std::nullopt;
    // A zoomed frame comes before a cropped one, and the plain fit is last. layoutOverlays clears
    // m_croppedFrame at the start of each run, so a crop since removed does not linger here.
    if (m_zoomed)
        return m_zoomFrame;
    if (m_croppedFrame)
        return m_croppedFrame;
    return fittedFrame();
}

std::optional<double> LoupeView::fittedPixelWidth() const
{
    const std::optional<QRectF> frame = fittedFrame();
    if (!frame)
        return std::nullopt;
    // From points to device pixels: a frame 600 wide at a ratio of 2 needs 1200 pixels.
    return frame->width() * backingScale();
}

double LoupeView::backingScale() const
{
    const QWidget *top = window();
    const QWindow *handle = top ? top->windowHandle() : nullptr;
    // Before the top-level window has its native handle there is no ratio to ask for, and 2 is
    // assumed.
    return handle ? handle->devicePixelRatio() : 2;
}

QPointF LoupeView::fromWidget(QPointF widgetPoint) const
{
    // The flip is its own inverse, which is why toWidget has the same formula: in a view 500 high,
    // 100 becomes 400 and 400 becomes 100.
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

QPointF LoupeView::toWidget(QPointF point) const
{
    return QPointF(point.x(), height() - point.y());
}

QRectF LoupeView::toWidget(const QRectF &rect) const
{
    // The edge nearest the top of the view must become y, so the height is taken off as well. In a
    // view 500 high, a rectangle at y 34 and 466 high starts at 0.
    return QRectF(rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height());
}

// The common path after a change of size, mode or bar text. Sizes are read afresh from the widgets
// each time, so it can be called repeatedly.
void LoupeView::layOut()
{
    // Child geometry is in Qt's y-down coordinates, so the bar at the bottom starts at the height
    // less its own.
    m_bar->setGeometry(0, height() - int(LoupeGeometry::barHeight), width(), int(LoupeGeometry::barHeight));
    layOutBar();
    placeMedia();
    layoutOverlays();
    refreshCursor();
    placeStackPanel();
}

void LoupeView::layOutBar()
{
    // The fields take their natural sizes first, because place() works from them. The exposure
    // field is left out: its label may hold shortened text, and measuring that would keep it short
    // for good.
    for (QWidget *field : {static_cast<QWidget *>(m_nameField), static_cast<QWidget *>(m_badgeField),
                           static_cast<QWidget *>(m_zoomLabel), static_cast<QWidget *>(m_zoomControl)})
        field->adjustSize();
    const QSize exposure = m_exposureField->fontMetrics().size(Qt::TextSingleLine, m_exposureText)
                           + QSize(2 * m_exposureField->margin(), 0);
    LoupeBarLayout::Fields fields;
    fields.width = width();
    fields.name = m_nameField->size();
    fields.exposure = QSizeF(exposure.width(), std::max(exposure.height(), m_exposureField->sizeHint().height()));
    fields.badge = m_badgeField->size();
    fields.zoomLabel = m_zoomLabel->size();
    fields.zoomControl = m_zoomControl->size();
    fields.badgeEmpty = m_badgeField->text().isEmpty();
    fields.reference = m_reference;
    const LoupeBarLayout::Placed placed = LoupeBarLayout::place(fields);
    m_nameField->setGeometry(placed.name.toRect());
    m_nameField->setVisible(placed.nameShown);
    m_badgeField->setGeometry(placed.badge.toRect());
    m_badgeField->setVisible(placed.badgeShown);
    m_zoomLabel->setGeometry(placed.zoomLabel.toRect());
    // place() leaves zoomLabelShown true for a reference loupe, so the mode has to be checked here
    // as well.
    m_zoomLabel->setVisible(placed.zoomLabelShown && !m_reference);
    m_zoomControl->setGeometry(placed.zoomControl.toRect());
    const QRect exposureRect = placed.exposure.toRect();
    m_exposureField->setGeometry(exposureRect);
    // Shortened to the rounded width the label really has, not to the fractional one from the
    // layout.
    m_exposureField->setText(
        m_exposureField->fontMetrics().elidedText(m_exposureText, Qt::ElideRight, exposureRect.width()));
}

void LoupeView::placeStackPanel()
{
    const QSize wanted = m_stackPanel->wanted();
    // 48 is the bar's 34 plus the same 14 of margin that bare mode keeps from the bottom edge.
    const QRectF frame(width() - wanted.width() - 14, m_bare ? 14 : 48, wanted.width(), wanted.height());
    // A new size sends a resize event back through eventFilter to this method. That ends once
    // wanted() repeats the same size, as Qt sends no resize event for an unchanged one.
    m_stackPanel->setGeometry(toWidget(frame).toRect());
    // The player and the panorama are placed over the same area, so the panel is lifted above its
    // siblings each time.
    m_stackPanel->raise();
}

void LoupeView::placeMedia()
{
    // Media covers the picture area only, leaving the bar uncovered. Either view may be absent.
    const QRect area = toWidget(pictureArea()).toRect();
    if (m_player)
        m_player->setGeometry(area);
    if (m_pano)
        m_pano->setGeometry(area);
}

void LoupeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The stack panel changes its size as its stack and its folding change; it is placed
// again each time.
bool LoupeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stackPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeStackPanel();
    // The event is only watched, not consumed, so the panel still handles its own resize or show.
    return QWidget::eventFilter(watched, event);
}

// Chooses between the crop tool, the cropped picture and the plain picture, then asks for a
// repaint. What an earlier run left is reset first, since a branch need not set all of it.
void LoupeView::layoutOverlays()
{
    m_guides.shown = false;
    m_croppedFrame.reset();
    m_shield.stroke = QColor::fromRgbF(1, 1, 1, 0.85);
    const std::optional<QRectF> fit = cropToolFit();
    const std::optional<QRectF> crop = usableCrop();
    // The tool wins over the cropped display, and zooming rules out both. Without a fit the tool
    // cannot be laid out. A crop that changes nothing visible, such as 0.9995 wide and high at
    // angle 0, is shown as uncropped.
    if (m_cropTool && !m_zoomed && fit)
        layOutCropTool(*fit);
    else if (m_showCropped && !m_zoomed && crop && CropGeometry::isCropped(*crop, m_cropAngle))
        layOutCropped(*crop);
    else
        layOutUncropped();
    update();
}
