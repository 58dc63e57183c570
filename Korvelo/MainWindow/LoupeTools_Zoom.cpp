// The loupe's zoom model: the stored amount and its ladder, steps, presets, the slider,
// going back to fit, click-to-zoom, the side panel's options and moving to another photo
// while keeping the zoom.
#include "Korvelo/MainWindow/LoupeTools.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewChrome.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceMirror.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownOrientations.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QSlider>

#include <algorithm>
#include <utility>

namespace {

// Keeps one zoom amount, stored in the settings and shown in the side panel, and turns steps,
// presets, slider moves and clicks into an amount and a zoom around a point of the picture. The
// amount is taken before the zoom, which reads it when drawing. A zoom still waiting for its
// picture counts as zoomed for steps and the slider, so repeated input changes the amount instead
// of starting again from fit. A run of steps remembers the amount before it, and going back to fit
// restores that. Moving to another photo fits it first, then zooms again where asked.
const QString amountKey = QStringLiteral("zoomAmount");
constexpr int ladderTop = 10;
// Steps from fit go to the amount beyond the fit scale, not to one a hair away from it.
constexpr double outMargin = 0.98;
constexpr double inMargin = 1.02;
// The zoom spots are forgotten past this many photos.
constexpr qsizetype mostSpots = 2000;

} // namespace

const QList<double> &LoupeTools::zoomLadder()
{
    return PreviewSidePanel::zoomPresets();
}

double LoupeTools::storedZoomAmount()
{
    const std::optional<double> stored = Defaults::standard().doubleValue(amountKey);
    // The match is exact, so a stored number that is not a rung gives 1 and the zoom starts on the
    // ladder.
    return stored && zoomLadder().contains(*stored) ? *stored : 1;
}

// Changes the number, its display and its stored copy, but draws nothing: a zoomed picture stays
// as it is until the caller zooms again.
void LoupeTools::takeZoomAmount(double amount)
{
    m_zoomAmount = amount;
    m_sheet.preview()->side()->showAmount(amount);
    Defaults::standard().setValue(amountKey, amount);
}

std::optional<double> LoupeTools::fitScale()
{
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    if (!current)
        return std::nullopt;
    const std::optional<double> shown = shownPixelWidth(*current);
    const std::optional<double> fitted = m_sheet.preview()->pane()->fittedPixelWidth();
    if (!shown || !fitted)
        return std::nullopt;
    // A photo 6000 pixels wide that is fitted 1500 pixels wide gives 0.25.
    return *fitted / *shown;
}

std::optional<double> LoupeTools::shownPixelWidth(int photo)
{
    const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(photo);
    if (!info || info->width < 1)
        return std::nullopt;
    // The pane fits the picture as it is shown: a quarter turn shows the sensor's height
    // across.
    const qint64 width = m_orientations.shownOrientation(photo).swapsSides() ? info->height : info->width;
    // The check above covers the width alone; a turned picture uses the height, which may still be
    // missing.
    return width >= 1 ? std::optional<double>(double(width)) : std::nullopt;
}

// Only the presence of a point matters here, not its value. Without one the result is empty, and
// the zoom is placed at the pane's centre.
std::optional<QPointF> LoupeTools::clickFor(std::optional<QPointF> fraction)
{
    // A zoom at a point keeps that image point under the pointer that asked for it.
    return fraction ? m_sheet.preview()->pane()->lastClick() : std::nullopt;
}

QPointF LoupeTools::faceOrMiddle() const
{
    // The followed person's face leads a zoom from fit; without one, the middle.
    const std::optional<QPointF> face = personFaceCentre ? personFaceCentre() : std::nullopt;
    return face.value_or(pictureMiddle);
}

void LoupeTools::stopWaitingForFull()
{
    m_zoomPendingAt.reset();
    m_fullLoading.reset();
}

bool LoupeTools::zoomedOrPending() const
{
    return m_zoomPendingAt || (m_sheet.previewIfMade() && m_sheet.previewIfMade()->pane()->zoomed());
}

void LoupeTools::zoomStep(int step, std::optional<QPointF> at)
{
    if (m_sheet.place().mode() != Mode::loupe || m_sheet.preview()->pane()->showsMedia())
        return;
    const QList<double> &ladder = zoomLadder();
    if (!zoomedOrPending()) {
        // An unknown fit scale counts as 0: a step in then takes the lowest rung, and a step out
        // finds none below and does nothing.
        const double fit = fitScale().value_or(0);
        std::optional<double> amount;
        if (step < 1) {
            // The ladder rises, so the last rung to pass is the largest one below the fit scale.
            // At a fit of 0.25 the limit is 0.245, no rung passes and the picture stays fitted.
            for (const double rung : ladder)
                if (rung < fit * outMargin)
                    amount = rung;
            if (!amount)
                return;
        } else {
            // Stands when no rung lies beyond the fit scale, which happens from about 7.84
            // upwards.
            amount = ladder.last();
            for (const double rung : ladder)
                if (rung > fit * inMargin) {
                    amount = rung;
                    break;
                }
        }
        // A step from fit opens a new run, so an amount remembered earlier is replaced; further
        // steps while zoomed leave it alone.
        m_amountBeforeSteps = m_zoomAmount;
        takeZoomAmount(*amount);
        zoomIn(at.value_or(faceOrMiddle()), clickFor(at));
        return;
    }
    int index = int(ladder.indexOf(m_zoomAmount));
    // An amount between two rungs starts from the neighbour on the far side, so one step lands on
    // the nearest rung in its direction. Between rungs 3 and 4, a step out starts at 4 and lands
    // on 3, and a step in starts at 3 and lands on 4.
    if (index < 0) {
        index = step < 1 ? int(std::find_if(ladder.cbegin(), ladder.cend(), [this](double rung) { return rung > m_zoomAmount; })
                               - ladder.cbegin())
                         : int(std::find_if(ladder.crbegin(), ladder.crend(), [this](double rung) { return rung < m_zoomAmount; })
                               .base() - ladder.cbegin()) - 1;
    }
    const int target = index + (step < 1 ? -1 : 1) * std::max(1, std::abs(step));
    // A step past either end is ignored, not shortened: from rung 9, a step of 2 gives 11 and
    // changes nothing.
    if (target < 0 || target > ladderTop)
        return;
    if (!m_amountBeforeSteps)
        m_amountBeforeSteps = m_zoomAmount;
    takeZoomAmount(ladder.at(target));
    zoomIn(at.value_or(m_sheet.preview()->pane()->zoomCentreFraction().value_or(pictureMiddle)), clickFor(at));
}

void LoupeTools::presetZoom(double amount)
{
    // With nothing left to restore, a later return to fit keeps the preset amount.
    m_amountBeforeSteps.reset();
    if (m_sheet.preview()->pane()->zoomed()) {
        setZoomAmount(amount);
        return;
    }
    // While a zoom is waiting, changing the amount is enough, because the waiting zoom reads it
    // when its picture arrives.
    const bool wasIdle = !m_zoomPendingAt;
    setZoomAmount(amount);
    if (wasIdle && m_sheet.place().mode() == Mode::loupe)
        zoomIn(faceOrMiddle(), std::nullopt);
}

void LoupeTools::setZoomAmount(double amount)
{
    takeZoomAmount(amount);
    LoupeView *pane = m_sheet.preview()->pane();
    if (pane->zoomed())
        if (const std::optional<QPointF> centre = pane->zoomCentreFraction()) {
            zoomIn(*centre, std::nullopt);
            return;
        }
    m_chrome.refreshPreviewChrome();
}

void LoupeTools::zoomToFit()
{
    // Dropped first, or a full image arriving later would zoom in again on the fitted picture.
    m_zoomPendingAt.reset();
    m_sheet.preview()->pane()->showFitted();
    m_reference.mirrorEndZoom();
    if (m_amountBeforeSteps)
        takeZoomAmount(*m_amountBeforeSteps);
    m_amountBeforeSteps.reset();
    m_chrome.refreshPreviewChrome();
}

void LoupeTools::zoomSliderMoved()
{
    const bool wasIdle = !zoomedOrPending();
    // The slider holds a position on the ladder, not an amount: 0 stands for 0.25 and 10 for 8.
    const int value = std::clamp(m_sheet.preview()->side()->zoomSlider()->value(), 0, ladderTop);
    setZoomAmount(zoomLadder().at(value));
    if (wasIdle && m_sheet.place().mode() == Mode::loupe)
        zoomIn(faceOrMiddle(), std::nullopt);
}

void LoupeTools::zoomModeChanged()
{
    if (m_sheet.preview()->side()->zoomMode()->selectedSegment() == 1)
        presetZoom(1);
    else
        zoomToFit();
}

void LoupeTools::zoomClicked(QPointF fraction)
{
    zoomIn(fraction, clickFor(fraction));
    if (m_sheet.preview()->side()->followFace()->isChecked())
        lockFaceAt(fraction);
}

void LoupeTools::lockToggled()
{
    PreviewSidePanel *side = m_sheet.preview()->side();
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QStringLiteral("keepZoom"), side->keepZoom()->isChecked());
    defaults.setValue(QStringLiteral("lockScrolling"), side->lockScrolling()->isChecked());
    defaults.setValue(QStringLiteral("followFace"), side->followFace()->isChecked());
    if (!side->followFace()->isChecked())
        m_lockedFace.reset();
}

void LoupeTools::rememberZoomSpot()
{
    LoupeView *pane = m_sheet.preview()->pane();
    // The zoomed picture's own photo: on a move the current photo has changed already.
    const std::optional<QString> url = pane->shownURL().isEmpty() ? currentURL() : std::optional(pane->shownURL());
    if (!url || !pane->zoomed())
        return;
    const std::optional<QPointF> centre = pane->zoomCentreFraction();
    if (!centre)
        return;
    noteZoomSpot(*url, *centre);
}

void LoupeTools::noteZoomSpot(const QString &url, QPointF spot)
{
    // Noting a photo again replaces its spot without adding to the count. The 2001st photo empties
    // the list, its own spot included.
    m_lastZoomSpots.insert(url, spot);
    if (m_lastZoomSpots.size() > mostSpots)
        m_lastZoomSpots.clear();
}

void LoupeTools::moveKeepingZoom()
{
    LoupeView *pane = m_sheet.preview()->pane();
    PreviewSidePanel *side = m_sheet.preview()->side();
    const bool wasZoomed = pane->zoomed();
    // Taken out of the member so that a zoom waiting for the old photo cannot fire on the new one;
    // with "keepZoom" ticked it is carried over on purpose.
    const std::optional<QPointF> pending = std::exchange(m_zoomPendingAt, std::nullopt);
    std::optional<QPointF> kept;
    if (side->keepZoom()->isChecked())
        kept = wasZoomed ? pane->zoomCentreFraction() : pending;
    const bool followFace = side->followFace()->isChecked();
    // Has to come before the picture is fitted, since a spot is noted only from a zoomed pane.
    if (wasZoomed)
        rememberZoomSpot();
    const std::optional<IdentifiedFace> followed = followFace && wasZoomed ? m_lockedFace : std::nullopt;
    pane->showFitted();
    m_refresh.refreshLoupe();
    // With no face to follow, the followed person's face comes first, then the kept centre; with
    // neither, the new photo stays fitted.
    if (!followed) {
        m_lockedFace.reset();
        if (wasZoomed && followFace && personFaceCentre)
            if (const std::optional<QPointF> person = personFaceCentre()) {
                zoomIn(*person, std::nullopt);
                return;
            }
        if (kept)
            zoomIn(*kept, std::nullopt);
        return;
    }
    // Zooms at once to the kept centre or to where the face was in the last photo. The search that
    // follows corrects this, and it acts only on a pane that is already zoomed.
    zoomIn(kept.value_or(followed->box.center()), std::nullopt);
    followLockedFace();
}
