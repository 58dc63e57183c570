/*
 * Places the photo beside the fields and loads its picture. Placement and width live in the
 * settings: a picked tile, a drag or a double click writes the setting first, then placeContent
 * reads it back and moves the widgets, so no second copy of either can fall out of step. The
 * picture takes another path: loadPreview starts a decode on the thread pool, and the watcher's
 * finished signal brings the result back to this thread, where showPhoto hands the large or the
 * small picture to the widget.
 */
#include "Korvelo/MetadataWindows/Info/InfoView.h"

#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "Korvelo/MetadataWindows/Info/InfoPhotoImage.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/Info/LayoutIcon.h"
#include "Korvelo/MetadataWindows/Info/PhotoDivider.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Settings/Defaults.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {

constexpr int paneMargin = 12;
constexpr int middleMargin = 6;
constexpr int previewPixels = 1800;
constexpr int lineWidth = 1;

// makePlacementPicker adds its tiles in this order and placementTile finds them by position here,
// so the list and m_tiles must keep the same order.
const QList<InfoPhotoPlacement> placements = {InfoPhotoPlacement::left, InfoPhotoPlacement::middle,
                                              InfoPhotoPlacement::right};

QString tileHelp(InfoPhotoPlacement placement)
{
    switch (placement) {
    case InfoPhotoPlacement::left:
        return QStringLiteral("Photo to the left of the fields");
    case InfoPhotoPlacement::middle:
        return QStringLiteral("Photo between the two columns of fields");
    case InfoPhotoPlacement::right:
        break;
    }
    return QStringLiteral("Photo to the right of the fields");
}

QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace

// The automatic width is the smaller of 62% of the area and what is left after 720. For 1200 that
// is min(744, 480) = 480, for 2000 min(1240, 1280) = 1240. The minimum is applied last and wins in
// a narrow window: 700 gives 260, leaving the fields 440, not 480.
int InfoView::photoWidth(int available, double stored)
{
    const double automatic = std::min(0.62 * available, double(std::max(available - 720, minimumPhoto)));
    const double want = stored > 0 ? stored : automatic;
    return int(std::lround(std::max(double(minimumPhoto), std::min(double(available - fieldsRoom), want))));
}

QWidget *InfoView::makePhotoPane()
{
    auto *pane = new QWidget(m_content);
    auto *stack = new QVBoxLayout(pane);
    stack->setContentsMargins(paneMargin, paneMargin, paneMargin, paneMargin);
    stack->setSpacing(10);
    m_photo = new InfoPhotoImage(pane);
    stack->addWidget(m_photo, 1);
    stack->addWidget(makePlacementPicker());
    return pane;
}

QWidget *InfoView::makePlacementPicker()
{
    auto *picker = new QWidget;
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *label = new QLabel(QStringLiteral("Photo placement →"), picker);
    QFont small = label->font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    label->setFont(small);
    label->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(label);
    for (InfoPhotoPlacement placement : placements) {
        auto *tile = new QToolButton(picker);
        tile->setText(capitalised(InfoPhotoPlacements::toString(placement)));
        tile->setAccessibleName(tile->text());
        tile->setToolTip(tileHelp(placement));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setIconSize(LayoutIcon::size);
        tile->setAutoRaise(true);
        tile->setCheckable(true);
        // On `toggled`, not `clicked`: a screen reader's toggle changes a tile's state with no
        // click. Unchecking the chosen tile chooses it again, which checks it back.
        connect(tile, &QToolButton::toggled, this, [this, placement] { choosePlacement(placement); });
        m_tiles.append(tile);
        row->addWidget(tile);
    }
    row->addStretch(1);
    showPlacementTiles();
    return picker;
}

QToolButton *InfoView::placementTile(InfoPhotoPlacement placement) const
{
    return m_tiles.value(int(placements.indexOf(placement)));
}

// Drags are measured from the width at their start; the width is stored as it changes, so
// it holds for later windows and runs.
void InfoView::wireDivider(PhotoDivider *divider)
{
    connect(divider, &PhotoDivider::dragStarted, this,
            [this] { m_dragFrom = photoWidth(m_content->width(), storedWidth()); });
    connect(divider, &PhotoDivider::dragged, this, [this, divider](int distance) {
        const int start = m_dragFrom.value_or(photoWidth(m_content->width(), storedWidth()));
        // With sign +2, a distance of 30 turns a width of 480 into 540: in the middle placement
        // the photo stays centred, so both edges move by 30.
        const int wanted = start + divider->sign() * distance;
        // At least minimumPhoto is stored, so a drag can't reach 0, which would mean automatic.
        setStoredWidth(std::max(minimumPhoto, std::min(m_content->width() - fieldsRoom, wanted)));
    });
    connect(divider, &PhotoDivider::dragEnded, this, [this] { m_dragFrom.reset(); });
    connect(divider, &PhotoDivider::doubleClicked, this, [this] { setStoredWidth(0); });
}

QList<PhotoDivider *> InfoView::dividers() const
{
    // isHidden reports only an explicit hide, so the list is right even before the window is on
    // screen, when isVisible would be false for both.
    QList<PhotoDivider *> shown;
    for (PhotoDivider *divider : {m_before, m_after})
        if (!divider->isHidden())
            shown.append(divider);
    return shown;
}

void InfoView::choosePlacement(InfoPhotoPlacement placement)
{
    Defaults::standard().setValue(InfoPhotoPlacements::settingsKey, InfoPhotoPlacements::toString(placement));
    showPlacementTiles();
    placeContent();
}

void InfoView::showPlacementTiles()
{
    const InfoPhotoPlacement current = InfoPhotoPlacements::stored();
    for (InfoPhotoPlacement placement : placements) {
        QToolButton *tile = placementTile(placement);
        const bool on = placement == current;
        // Without the blocker setChecked would emit toggled, and unchecking the old tile would run
        // choosePlacement with the old placement and store it again.
        const QSignalBlocker showingChoice(tile);
        tile->setChecked(on);
        tile->setIcon(QIcon(LayoutIcon{placement, on}.pixmap(palette(), devicePixelRatioF())));
        QFont caption = tile->font();
        caption.setPixelSize(10);
        caption.setWeight(on ? QFont::DemiBold : QFont::Normal);
        tile->setFont(caption);
    }
}

double InfoView::storedWidth() const
{
    return Defaults::standard().doubleValue(widthKey).value_or(0);
}

void InfoView::setStoredWidth(double width)
{
    Defaults::standard().setValue(widthKey, width);
    placeContent();
}

// The photo, its handles and the fields, placed by hand: the photo's width follows the
// content area's, and in the middle placement the photo lies over the scrolling fields.
void InfoView::placeContent()
{
    const int available = m_content->width();
    const int height = m_content->height();
    const int x = photoWidth(available, storedWidth());
    auto handleAt = [height](PhotoDivider *divider, int lineX, int sign) {
        divider->setSign(sign);
        divider->setGeometry(lineX - PhotoDivider::hitWidth / 2, 0, PhotoDivider::hitWidth, height);
        divider->show();
        divider->raise();
    };
    // The backing and both handles are hidden first, so none can linger from the previous
    // placement; the cases show what they need.
    m_middleBacking->hide();
    m_before->hide();
    m_after->hide();
    switch (InfoPhotoPlacements::stored()) {
    case InfoPhotoPlacement::left:
        m_fields->setGap(0);
        m_pane->setGeometry(0, 0, x, height);
        m_scroll->setGeometry(x + lineWidth, 0, available - x - lineWidth, height);
        handleAt(m_after, x, +1);
        break;
    case InfoPhotoPlacement::middle: {
        m_fields->setGap(x + 2 * middleMargin + 2 * lineWidth);
        m_scroll->setGeometry(0, 0, available, height);
        // The gap in the fields is as wide as this row. For a photo of 480 in 1200 the row is 494
        // wide and starts at 353, the photo at 360, and the handles' lines lie at 359 and 840,
        // just outside it.
        const int rowWidth = x + 2 * middleMargin + 2 * lineWidth;
        const int rowLeft = (available - rowWidth) / 2;
        m_middleBacking->setGeometry(rowLeft, 0, rowWidth, height);
        m_middleBacking->show();
        // Raised in this order: backing over the fields, photo over the backing, handles on top.
        m_middleBacking->raise();
        m_pane->setGeometry(rowLeft + middleMargin + lineWidth, 0, x, height);
        m_pane->raise();
        handleAt(m_before, rowLeft + middleMargin, -2);
        handleAt(m_after, rowLeft + middleMargin + lineWidth + x, +2);
        break;
    }
    case InfoPhotoPlacement::right:
        m_fields->setGap(0);
        m_scroll->setGeometry(0, 0, available - x - lineWidth, height);
        m_pane->setGeometry(available - x, 0, x, height);
        handleAt(m_before, available - x - lineWidth, -1);
        break;
    }
}

void InfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

bool InfoView::eventFilter(QObject *watched, QEvent *event)
{
    // The layout may size m_content after the view's own resizeEvent, so its resize is watched as
    // well. The event is passed on, not swallowed.
    if (watched == m_content && event->type() == QEvent::Resize)
        placeContent();
    return QWidget::eventFilter(watched, event);
}

bool InfoView::previewLoaded() const
{
    return m_previewLoaded;
}

// The thumbnail at once, the large preview when decoded; a decode that ends after the
// window moved on is dropped, so a late preview never lands on another photo.
void InfoView::loadPreview()
{
    const QString url = m_model.shown().photo.url();
    if (url != m_bigFor) {
        m_big = QImage();
        m_small = m_model.thumb ? m_model.thumb(url) : QImage();
        const std::optional<Variables::Context> context = m_model.context(m_model.shown().index);
        m_captured = context ? context->info.captureDate : std::nullopt;
        showCaptured();
    }
    showPhoto();
    const std::optional<int> orientation = m_model.orientation(url);
    m_previewLoaded = false;
    // Drops the watcher of an unfinished decode, so its finished handler can't run; the decode
    // itself goes on in the pool. Once a finished watcher is gone m_preview is null, as a QPointer
    // clears itself, and the delete does nothing.
    delete m_preview;
    auto *watcher = new QFutureWatcher<QImage>(this);
    m_preview = watcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url] {
        watcher->deleteLater();
        if (m_model.shown().photo.url() != url || m_preview != watcher)
            return;
        m_big = watcher->result();
        m_bigFor = url;
        m_previewLoaded = true;
        showPhoto();
    });
    // The job gets copies of the url and orientation and touches neither the view nor the model,
    // so it may outlast both.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [url, orientation] {
        return Preview::load(url, previewPixels, orientation, false);
    }));
}

void InfoView::showPhoto()
{
    // m_big counts only once it holds a picture; a decode that yields a null image leaves m_small
    // showing.
    m_photo->setImage(m_big.isNull() ? m_small : m_big);
}

void InfoView::showCaptured()
{
    QMap<QString, QString> placeholders;
    QMap<QString, IPTCFields::Filler> fillers;
    if (m_captured) {
        const QDateTime captured = *m_captured;
        // The short form: the field's narrow column shows it whole, the Capture Time button
        // under it says what it is.
        placeholders.insert(InfoModel::dateCreatedField, DateText::shortDateTime(captured));
        fillers.insert(InfoModel::dateCreatedField,
                       {QStringLiteral("Capture Time"), [captured] { return std::optional(InfoModel::iptcDate(captured)); }});
    }
    // Both maps are handed over even when empty, so a photo without a capture time doesn't keep
    // the entries of the one before.
    m_fields->setPlaceholders(placeholders);
    m_fields->setFillers(fillers);
}
