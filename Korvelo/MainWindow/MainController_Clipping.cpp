// The loupe's clipping overlay, computed on a worker from the picture already in memory and
// shown only while its photo and segment are still the ones on screen.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/ClippingOverlay.h"

#include <QThreadPool>

void MainController::setClippingSegment(int segment)
{
    // Only stores the choice: the picture changes when refreshClipping next runs.
    m_clippingSegment = segment;
}

void MainController::refreshClipping()
{
    const int segment = m_clippingSegment;
    // The empty url marks a clearing, which applyClipping accepts without comparing, so the old
    // overlay goes at once.
    if (m_mode != Mode::loupe || segment == ClippingOverlay::off || !m_currentPhoto || !m_library || !m_pipeline) {
        applyClipping({}, segment, {});
        return;
    }
    const QString url = m_library->photos().at(*m_currentPhoto).url();
    QImage picture = m_pipeline->loupeImage(url);
    if (picture.isNull())
        picture = m_pipeline->thumbImage(url);
    // The levels are read here, before the worker starts, so one run uses one pair of levels even
    // if they change meanwhile.
    const int highlight = ClippingLevels::highlight();
    const int shadow = ClippingLevels::shadow();
    QPointer<MainController> self(this);
    // A user-started wait: ahead of the pool's background work.
    QThreadPool::globalInstance()->start(
        [self, url, segment, picture, highlight, shadow] {
            const QImage overlay = ClippingOverlay::make(picture, highlight, shadow, segment);
            QMetaObject::invokeMethod(
                self, [self, url, segment, overlay] {
                    if (self)
                        self->applyClipping(url, segment, overlay);
                },
                Qt::QueuedConnection);
        },
        QThread::HighPriority);
}

void MainController::applyClipping(const QString &url, int segment, const QImage &overlay)
{
    // The user may have moved on while the worker ran: a result made for segment 1 is dropped once
    // m_clippingSegment is 2, and so is one whose url is no longer the current photo's.
    const bool current = url.isEmpty() || (m_library && m_currentPhoto && m_library->photos().at(*m_currentPhoto).url() == url
                                            && segment == m_clippingSegment);
    if (current) {
        m_clippingOverlay = overlay;
        layOutLoupeOverlays();
    }
    // Sent for dropped results too, so it tells that a run has ended, not that the overlay
    // changed.
    emit clippingDone();
}
