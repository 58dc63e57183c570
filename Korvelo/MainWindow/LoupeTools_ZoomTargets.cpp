// Where a zoom in the loupe goes (the spot last zoomed on, the faces, the middle, in the
// user's order), stepping through those targets, the zoomed picture made sharp when the
// full-size image arrives, and the face lock by which the zoom follows one person.
#include "Korvelo/MainWindow/LoupeTools.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/Loupe/ZoomPriority.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewChrome.h"
#include "Korvelo/MainWindow/Seams/Loupe/ReferenceMirror.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Previews/RawRender.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>

#include <algorithm>
#include <cmath>

namespace {

// Turns a wish to zoom into a point, a picture and a drawing. The targets of a photo are gathered
// in the stored order, and the cycle remembers the photo and the target shown so that steps go on
// from there. A zoom draws at once from the held full image or the loupe preview, if there is one,
// and asks for the full image, whose arrival redraws around the same spot. Faces and full images
// can come late, so the callbacks that act on them check that their photo is still current. The
// face lock is matched against the next photo's faces and pulls the zoom along.
const QString lastWord = QStringLiteral("last");
const QString faceWord = QStringLiteral("face");
const QString centreWord = QStringLiteral("centre");
// A face this close to a target already offered is the same spot.
constexpr double sameSpot = 0.02;

} // namespace

std::optional<QString> LoupeTools::currentURL() const
{
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    if (!current)
        return std::nullopt;
    return m_sheet.library()->photos().at(*current).url();
}

QStringList LoupeTools::zoomOrder()
{
    return ZoomPriority::stored();
}

QList<QPointF> LoupeTools::zoomTargets(const QString &url)
{
    QList<QPointF> targets;
    // Refers to the list itself, so it sees targets added later in the loop. Distances are in
    // fractions of the picture: a face at (0.51, 0.51) is about 0.014 from the middle and counts
    // as the same spot.
    const auto offered = [&targets](QPointF point) {
        return std::any_of(targets.cbegin(), targets.cend(), [point](QPointF target) {
            return std::hypot(target.x() - point.x(), target.y() - point.y()) < sameSpot;
        });
    };
    for (const QString &word : zoomOrder()) {
        if (word == lastWord) {
            if (const auto spot = m_lastZoomSpots.constFind(url); spot != m_lastZoomSpots.constEnd())
                targets.append(*spot);
        } else if (word == faceWord) {
            if (const std::optional<QPointF> person = personFaceCentre ? personFaceCentre() : std::nullopt)
                targets.append(*person);
            // Only faces already found are offered; no search starts here, so a photo not yet
            // searched simply adds none.
            QList<IdentifiedFace> found = faces().cached(url).value_or(FaceFinder::Found{}).faces;
            std::stable_sort(found.begin(), found.end(),
                             [](const IdentifiedFace &a, const IdentifiedFace &b) { return faceArea(a.box) > faceArea(b.box); });
            for (const IdentifiedFace &face : std::as_const(found))
                if (!offered(face.box.center()))
                    targets.append(face.box.center());
        } else {
            // The middle is added without the nearness test, while a face close to it that comes
            // later in the order is left out.
            targets.append(pictureMiddle);
        }
    }
    return targets;
}

void LoupeTools::cycleZoomTarget(int step)
{
    const std::optional<QString> url = currentURL();
    if (!url)
        return;
    // Looking now lets a later step offer the faces.
    if (!faces().cached(*url))
        faces().find(*url, [](const FaceFinder::Found &) {});
    const QList<QPointF> targets = zoomTargets(*url);
    if (targets.isEmpty())
        return;
    // A step taken while Z is held cancels the zoom out on its release, so the chosen target stays
    // in view.
    m_zoomOutOnZUp = false;
    // The first step forward shows the first target, the first step back the last.
    int index = m_zoomCycle && m_zoomCycle->url == *url ? m_zoomCycle->index + step : (step > 0 ? step - 1 : step);
    const int count = int(targets.size());
    // The remainder keeps the sign of a negative index, hence the correction below. With three
    // targets, 3 wraps to 0, and -1 stays -1 and becomes 2, the last one.
    index %= count;
    if (index < 0)
        index += count;
    m_zoomCycle = ZoomCycle{*url, index};
    zoomIn(targets.at(index), std::nullopt);
}

void LoupeTools::smartZoomToggled()
{
    Defaults::standard().setValue(QStringLiteral("smartZoom"), m_sheet.preview()->side()->smartZoom()->isChecked());
}

void LoupeTools::zoomToTarget()
{
    const std::optional<QString> url = currentURL();
    if (!url)
        return;
    const QList<QPointF> targets = zoomTargets(*url);
    const std::optional<QPointF> person = personFaceCentre ? personFaceCentre() : std::nullopt;
    if (!Defaults::standard().boolValue(QStringLiteral("smartZoom")).value_or(false)) {
        const QPointF target = person.value_or(pictureMiddle);
        // Finds the target's place in the list so that later steps go on from it; a target that is
        // not listed gives -1 and counts as the first.
        m_zoomCycle = ZoomCycle{*url, std::max(0, int(targets.indexOf(target)))};
        zoomIn(target, std::nullopt);
        return;
    }
    zoomIn(targets.value(0, pictureMiddle), std::nullopt);
    // Set before the search starts, because a late face is accepted only while the cycle stands at
    // the first target of this photo.
    m_zoomCycle = ZoomCycle{*url, 0};
    const QStringList order = zoomOrder();
    const QString used = m_lastZoomSpots.contains(*url) ? lastWord : centreWord;
    // Faces are worth a search only if they rank before the word in use. With the order last,
    // face, centre and no noted spot, face at 1 beats centre at 2 and the search starts; with a
    // noted spot, last at 0 settles it.
    if (faces().cached(*url) || person || order.indexOf(faceWord) > order.indexOf(used))
        return;
    QPointer<LoupeTools> self(this);
    faces().find(*url, [self, url = *url](const FaceFinder::Found &) {
        if (self)
            self->zoomToLateFace(url);
    });
}

void LoupeTools::zoomToLateFace(const QString &url)
{
    // Once the user stepped to another target, faces found late change nothing.
    if (!m_sheet.preview()->pane()->zoomed() || !m_zoomCycle || m_zoomCycle->url != url || m_zoomCycle->index != 0
        || currentURL() != url)
        return;
    // The targets are gathered again, since the faces found meanwhile may now come first.
    zoomIn(zoomTargets(url).value(0, pictureMiddle), std::nullopt);
}

void LoupeTools::zoomIn(QPointF fraction, std::optional<QPointF> atClick)
{
    const std::optional<QString> url = currentURL();
    if (!url || m_sheet.place().mode() != Mode::loupe || m_sheet.preview()->pane()->showsMedia())
        return;
    // Noted as waiting up front; drawing a picture clears it, and with no picture to draw it stays
    // for the full image.
    m_zoomPendingAt = fraction;
    const bool held = m_heldFull && m_heldFull->first == *url;
    const QImage picture = held ? m_heldFull->second : m_pictures.pipeline() ? m_pictures.pipeline()->loupeImage(*url) : QImage();
    if (!picture.isNull()) {
        showZoomedPicture(picture, fraction, atClick);
        m_chrome.refreshPreviewChrome();
    }
    m_reference.mirrorZoom(fraction);
    // A held image that is not final is loaded again, while a load already under way for this
    // photo is not repeated.
    if (!m_pictures.pipeline() || m_fullLoading == *url || (held && m_pictures.pipeline()->fullIsFinal(*url)))
        return;
    // Marked before the call, because an answer arriving during it clears the mark; marking
    // afterwards would block later loads of this photo.
    m_fullLoading = *url;
    QPointer<LoupeTools> self(this);
    m_pictures.pipeline()->loadFull(*url, [self, url = *url](const QImage &image) {
        if (self)
            self->fullImageArrived(url, image);
    });
}

void LoupeTools::showZoomedPicture(const QImage &picture, QPointF fraction, std::optional<QPointF> atClick)
{
    m_zoomPendingAt.reset();
    LoupeView *loupe = m_sheet.preview()->pane();
    const std::optional<int> current = m_sheet.currentPhotoIndex();
    const std::optional<double> full = current ? fullWidth(*current, picture.size()) : std::nullopt;
    // Makes the zoom amount refer to the photo's own pixels: a preview 1500 wide of a photo 6000
    // wide gets the factor 4.
    const double factor = full ? *full / picture.width() : 1;
    loupe->showZoomed(picture, m_zoomAmount, factor, fraction, atClick.value_or(loupe->centre()));
}

void LoupeTools::fullImageArrived(const QString &url, const QImage &image)
{
    // Only the load's own mark is cleared, so a late answer for an earlier photo leaves the newer
    // load marked.
    if (m_fullLoading == url)
        m_fullLoading.reset();
    // The full image of a photo the user has left is not kept.
    if (image.isNull() || currentURL() != url || m_sheet.place().mode() != Mode::loupe)
        return;
    m_heldFull = std::pair{url, image};
    LoupeView *loupe = m_sheet.preview()->pane();
    const std::optional<QPointF> pending = m_zoomPendingAt;
    if (loupe->zoomed()) {
        // Redrawn around the same spot, so the view does not jump.
        if (const std::optional<QPointF> centre = loupe->zoomCentreFraction()) {
            showZoomedPicture(image, *centre, std::nullopt);
            return;
        }
    }
    // The waiting zoom is drawn now. Without one, as after a return to fit, the image is just held
    // for the next zoom.
    if (pending)
        showZoomedPicture(image, *pending, std::nullopt);
}

std::optional<double> LoupeTools::fullWidth(int photo, QSizeF picture) const
{
    // An edited DNG is shown at its edited size: cropped, 100 % is fewer pixels than the
    // sensor's.
    const QString &file = m_sheet.library()->photos().at(photo).url();
    std::optional<QSize> full;
    if (RawRender::hasDevelopEdits(file))
        full = RawRender::editedSize(file);
    if (const std::optional<PhotoInfo> &info = m_sheet.library()->infos().value(photo); !full && info)
        full = QSize(int(info->width), int(info->height));
    if (!full || full->width() <= 0 || full->height() <= 0)
        return std::nullopt;
    // The known size may be turned against the picture. For 6000 by 4000 and an upright preview of
    // 1000 by 1500, the side running across is 4000.
    const bool pictureLandscape = picture.width() > picture.height();
    const bool fullLandscape = full->width() > full->height();
    const double along = double(pictureLandscape == fullLandscape ? full->width() : full->height());
    // A picture within 10 % of the full width counts as full size.
    if (picture.width() * 11 < along * 10)
        return along;
    // Against a full width of 6000, a picture 5400 wide gives 59400 to 60000 and is still a
    // preview, while 5500 gives 60500 and ends here.
    return std::nullopt;
}

void LoupeTools::lockFaceAt(QPointF fraction)
{
    const std::optional<QString> url = currentURL();
    if (!url)
        return;
    QPointer<LoupeTools> self(this);
    faces().find(*url, [self, url = *url, fraction](const FaceFinder::Found &found) {
        // The clicked point belongs to the photo it was made on, so the answer is dropped once
        // another one is current.
        if (!self || self->currentURL() != url)
            return;
        self->m_lockedFace = FaceFinder::face(fraction, found.faces);
        self->refreshFaceStrip();
    });
}

void LoupeTools::followLockedFace()
{
    const std::optional<QString> url = currentURL();
    if (!url || !m_lockedFace || !m_sheet.preview()->side()->followFace()->isChecked())
        return;
    QPointer<LoupeTools> self(this);
    faces().find(*url, [self, url = *url](const FaceFinder::Found &found) {
        // The zoom may have ended or the lock been released while the search ran, so both are
        // checked again.
        if (!self || self->currentURL() != url || !self->m_sheet.preview()->pane()->zoomed() || !self->m_lockedFace)
            return;
        // Without a match the lock stays on the face it had.
        if (const std::optional<int> match = self->faces().match(*self->m_lockedFace, found.faces)) {
            // The lock takes over the face as it looks here, so the next photo is compared with
            // this one. It changes before the strip is refreshed, which picks its reference by the
            // lock.
            self->m_lockedFace = found.faces.at(*match);
            self->zoomIn(self->m_lockedFace->box.center(), std::nullopt);
        }
        self->refreshFaceStrip();
    });
}
