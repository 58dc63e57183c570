// The loupe's clipping overlay, computed on a worker from the picture already in memory and
// shown only while its photo and segment are still the ones on screen.
#include "Korvelo/MainWindow/LoupeClipping.h"

#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/Loupe/ClippingOverlay.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Sheet/CurrentFile.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Platform/Desktop/Notifications.h"

#include <QtConcurrent/qtconcurrenttask.h>

namespace {

// Ahead of the pool's background work: the user waits for this one.
constexpr int userInitiated = 1;

} // namespace

LoupeClipping::LoupeClipping(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_pictures(neighbours.pictures)
    , m_current(neighbours.current)
{
}

void LoupeClipping::wireClipping()
{
    QPointer<LoupeClipping> self(this);
    Notifications::center().observe(
        ClippingLevels::changed, this,
        [self](const Notification &) {
            if (self)
                self->refreshClipping();
        },
        Notifications::Delivery::MainThread);
}

int LoupeClipping::clippingSegment() const
{
    return m_sheet.previewIfMade() ? std::max(0, m_sheet.previewIfMade()->side()->clipping()->selectedSegment()) : ClippingOverlay::off;
}

void LoupeClipping::setClippingSegment(int segment)
{
    m_sheet.preview()->side()->clipping()->setSelectedSegment(segment);
}

void LoupeClipping::refreshClipping()
{
    const int segment = clippingSegment();
    const std::optional<QString> url =
        m_sheet.place().mode() == SheetPlace::Mode::loupe ? m_current.currentURL() : std::nullopt;
    QImage picture;
    if (segment != ClippingOverlay::off && url && m_pictures.pipeline()) {
        picture = m_pictures.pipeline()->loupeImage(*url);
        if (picture.isNull())
            picture = m_pictures.pipeline()->thumbImage(*url);
    }
    if (picture.isNull()) {
        applyClipping({}, segment, {});
        return;
    }
    const int highlight = ClippingLevels::highlight();
    const int shadow = ClippingLevels::shadow();
    // The result is always posted, never applied inside this call even when the worker is
    // done first, so the caller may change the segment before any result counts.
    QtConcurrent::task([self = QPointer<LoupeClipping>(this), url = *url, picture, highlight, shadow, segment] {
        const QImage overlay = ClippingOverlay::make(picture, highlight, shadow, segment);
        QMetaObject::invokeMethod(
            self, [self, url, segment, overlay] {
                if (self)
                    self->applyClipping(url, segment, overlay);
            },
            Qt::QueuedConnection);
    })
        .withPriority(userInitiated)
        .spawn();
}

void LoupeClipping::applyClipping(const QString &url, int segment, const QImage &overlay)
{
    // A result for a photo or a segment no longer on screen would mark the wrong pixels.
    const bool current = url.isEmpty()
                         || (m_sheet.place().mode() == SheetPlace::Mode::loupe && m_current.currentURL() == url
                             && segment == clippingSegment());
    if (current) {
        m_clippingOverlay = overlay;
        m_sheet.preview()->pane()->showClipping(overlay);
    }
    emit clippingDone();
}
