// The reference photo beside the current one in the preview's two-pane layouts, its own
// zoom, and lock scrolling, which repeats panning and zooming of one pane on the other so
// that the same spot of two frames can be compared.
#include "Korvelo/MainWindow/ReferencePhoto.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeShared.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeZoomControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSignalBlocker>

ReferencePhoto::ReferencePhoto(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void ReferencePhoto::wireReference()
{
    // The callbacks live in the panes and can be called after this object is gone, so they hold it
    // weakly. The preview must exist before this runs, as both panes are taken from it unchecked.
    QPointer<ReferencePhoto> self(this);
    LoupeView *pane = m_neighbours.sheet.previewIfMade()->pane();
    LoupeView *reference = m_neighbours.sheet.previewIfMade()->reference();
    // Both panes get the same handler, each with its own pointer, by which mirrorPan tells which
    // pane is the other one.
    for (LoupeView *panned : {pane, reference})
        panned->onPanned = [self, panned](QPointF fraction) {
            if (self)
                self->mirrorPan(fraction, panned);
        };
    reference->onZoomIn = [self](QPointF fraction) {
        if (self)
            self->zoomReference(fraction);
    };
    reference->onZoomOut = [self] {
        if (!self)
            return;
        // The reference pane is fitted whether or not scrolling is locked; mirrorEndZoom then
        // brings the main pane along only under the lock.
        self->m_neighbours.sheet.preview()->reference()->showFitted();
        self->mirrorEndZoom();
    };
}

std::optional<int> ReferencePhoto::referencePhoto()
{
    if (!m_reference || !m_neighbours.sheet.library())
        return std::nullopt;
    // An index means something only in the library it was found in. A library that has since been
    // destroyed locks to null, which cannot equal the sheet's library checked above, so the search
    // by file follows.
    if (m_reference->library.lock() == m_neighbours.sheet.library())
        return m_reference->index;
    // Another Library took the sheet's place: its indices name other photos, so the file
    // is looked up again; a file no longer on the sheet ends the choice.
    const QList<Photo> &photos = m_neighbours.sheet.library()->photos();
    for (int index = 0; index < int(photos.size()); ++index)
        if (photos[index].url() == m_reference->path) {
            m_reference->library = m_neighbours.sheet.library();
            m_reference->index = index;
            return index;
        }
    m_reference.reset();
    m_heldFull.reset();
    return std::nullopt;
}

void ReferencePhoto::setReferencePhoto(std::optional<int> photo)
{
    // No photo, no sheet or an index outside the list clears the choice. The index is read only
    // after the test that there is one.
    if (!photo || !m_neighbours.sheet.library() || *photo < 0 || *photo >= m_neighbours.sheet.library()->photos().size()) {
        m_reference.reset();
        return;
    }
    m_reference = Reference{m_neighbours.sheet.library()->photos().at(*photo).url(), m_neighbours.sheet.library(), *photo};
}

void ReferencePhoto::referenceLayoutChanged()
{
    // A reference chosen earlier and still on the sheet is kept; only a missing one is filled in
    // from the current photo.
    if (m_neighbours.sheet.preview()->layout() != PreviewLayout::Single && !referencePhoto())
        setReferencePhoto(m_neighbours.sheet.currentPhotoIndex());
    refreshReference();
}

void ReferencePhoto::refreshReference()
{
    const std::optional<int> photo = referencePhoto();
    if (!photo || m_neighbours.sheet.preview()->layout() == PreviewLayout::Single)
        return;
    const QString &url = m_neighbours.sheet.library()->photos().at(*photo).url();
    LoupeView *reference = m_neighbours.sheet.preview()->reference();
    ImagePipeline *pipeline = m_neighbours.pictures.pipeline();
    const QImage loupe = pipeline ? pipeline->loupeImage(url) : QImage();
    // The thumbnail is asked for only when there is no loupe picture. With neither at hand the
    // pane gets just its caption for now, and loupeImageArrived comes back here when the picture
    // is delivered.
    const QImage thumb = loupe.isNull() && pipeline ? pipeline->thumbImage(url) : QImage();
    if (!loupe.isNull())
        reference->setImage(loupe, url, LoupeView::Shown::full);
    else if (!thumb.isNull())
        reference->setImage(thumb, url, LoupeView::Shown::thumb);
    reference->showInfo(
        QFileInfo(url).fileName() + QStringLiteral("    Reference"), m_neighbours.loupe->exposureText(url),
        LoupeTools::barBadges(m_neighbours.sheet.library()->photos().at(*photo)));
    // A zoom on the previous reference would show the old frame under the new name.
    if (reference->zoomed() && !(m_heldFull && m_heldFull->first == url))
        reference->showFitted();
}

void ReferencePhoto::loupeImageArrived(const QString &url)
{
    // Compares with the stored path, which spares a search through the sheet for pictures of other
    // photos; refreshReference then checks that the file is still on the sheet.
    if (m_reference && m_reference->path == url)
        refreshReference();
}

void ReferencePhoto::copyToReference()
{
    // The reference is set before the layout changes, so that a call to referenceLayoutChanged on
    // the way finds one already chosen.
    setReferencePhoto(m_neighbours.sheet.currentPhotoIndex());
    if (m_neighbours.sheet.preview()->layout() == PreviewLayout::Single)
        m_neighbours.stepping.setPreviewLayout(PreviewLayout::Portraits);
    refreshReference();
    m_neighbours.stepping.refreshToolReasons();
}

// Searches the sheet's groups for the photo's index. With the stacks {0, 1}, {2} and {3, 4}, the
// reference 4 gives position 2 and member 1.
std::optional<std::pair<int, int>> ReferencePhoto::referencePlace()
{
    const std::optional<int> photo = referencePhoto();
    if (!photo)
        return std::nullopt;
    const PhotoGroups &groups = m_neighbours.sheet.library()->groups();
    for (int position = 0; position < int(groups.size()); ++position) {
        const std::span<const int> stack = groups.at(position);
        if (const auto found = std::find(stack.begin(), stack.end(), *photo); found != stack.end())
            return std::pair(position, int(found - stack.begin()));
    }
    return std::nullopt;
}

std::optional<QString> ReferencePhoto::whyNoSwap()
{
    if (!m_neighbours.sheet.previewIfMade() || m_neighbours.sheet.previewIfMade()->layout() == PreviewLayout::Single)
        return QStringLiteral("Swap Thumbnails trades places with the reference photo: choose a two-photo layout first.");
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    // With no reference chosen the two differ, so that case passes on to the next test, where
    // referencePlace finds nothing.
    if (!current || referencePhoto() == current)
        return QStringLiteral("The photo shown is the reference photo: go on to another photo to compare and swap them.");
    if (!referencePlace())
        return QStringLiteral("The reference photo isn't shown on the sheet now: show it again to swap with it.");
    return std::nullopt;
}

void ReferencePhoto::swapWithReference()
{
    // The old reference's place must be read before setReferencePhoto, which would make
    // referencePlace answer for the current photo instead. With photo 7 current and 3 as
    // reference, 7 becomes the reference and the sheet moves to the place of 3.
    const std::optional<std::pair<int, int>> place = referencePlace();
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (!place || !current)
        return;
    setReferencePhoto(current);
    m_neighbours.sheet.place().enterMember(place->first, place->second);
    m_neighbours.zoom->moveKeepingZoom();
    refreshReference();
    m_neighbours.stepping.refreshToolReasons();
}

void ReferencePhoto::zoomReference(QPointF fraction)
{
    const std::optional<int> photo = referencePhoto();
    if (!photo)
        return;
    const QString url = m_neighbours.sheet.library()->photos().at(*photo).url();
    LoupeView *reference = m_neighbours.sheet.preview()->reference();
    const QPointF anchor = reference->lastClick().value_or(reference->centre());
    // The held image gives an immediate zoom. If the pipeline says it is not final, the load below
    // still runs, and referenceFullArrived replaces it with the better one.
    if (m_heldFull && m_heldFull->first == url) {
        placeReference(m_heldFull->second, fraction, anchor);
        if (!m_neighbours.pictures.pipeline() || m_neighbours.pictures.pipeline()->fullIsFinal(url))
            return;
    }
    if (!m_neighbours.pictures.pipeline())
        return;
    QPointer<ReferencePhoto> self(this);
    // The load may end much later, so the callback carries the file, the fraction and the anchor
    // of this click and holds the object weakly.
    m_neighbours.pictures.pipeline()->loadFull(url, [self, url, fraction, anchor](const QImage &image) {
        if (self)
            self->referenceFullArrived(url, image, fraction, anchor);
    });
}

void ReferencePhoto::referenceFullArrived(const QString &url, const QImage &image, QPointF fraction, QPointF anchor)
{
    const std::optional<int> photo = referencePhoto();
    // Drops a failed load, and one whose photo is no longer the reference because another was
    // chosen or the sheet changed meanwhile.
    if (image.isNull() || !photo || m_neighbours.sheet.library()->photos().at(*photo).url() != url)
        return;
    m_heldFull = std::pair{url, image};
    LoupeView *reference = m_neighbours.sheet.preview()->reference();
    // A sharper image of what the pane shows already keeps the view where it is.
    if (reference->zoomed())
        if (const std::optional<QPointF> centre = reference->zoomCentreFraction()) {
            // The centre is read from the pane now and not taken from the click, so panning done
            // while the image loaded is not undone.
            placeReference(image, *centre, reference->centre());
            return;
        }
    placeReference(image, fraction, anchor);
}

void ReferencePhoto::placeReference(const QImage &image, QPointF fraction, QPointF anchor)
{
    const std::optional<int> photo = referencePhoto();
    if (!photo)
        return;
    // A preview smaller than the photo is stretched to the photo's size, as in the main
    // pane, so that both panes show the same amount.
    const std::optional<double> full = m_neighbours.loupe->fullWidth(*photo, image.size());
    // For a photo 6000 wide and an image 3000 wide the stretch is 6000 / 3000 = 2; when the full
    // width isn't known it is 1 and the image keeps its own size.
    m_neighbours.sheet.preview()->reference()->showZoomed(image, m_neighbours.loupe->zoomAmount(),
                                                          full ? *full / image.width() : 1, fraction,
                                              anchor);
}

bool ReferencePhoto::lockedTwoPanes() const
{
    // The order matters: without a preview the first test ends the expression before its layout or
    // side panel is reached.
    return m_neighbours.sheet.previewIfMade() && m_neighbours.sheet.previewIfMade()->layout() != PreviewLayout::Single
           && m_neighbours.sheet.previewIfMade()->side()->lockScrolling()->isChecked();
}

void ReferencePhoto::mirrorPan(QPointF fraction, const LoupeView *from)
{
    if (!lockedTwoPanes())
        return;
    const PreviewWindow *preview = m_neighbours.sheet.previewIfMade();
    LoupeView *other = from == preview->pane() ? preview->reference() : preview->pane();
    // A pane that is fitted stays fitted; panning one pane never starts a zoom in the other.
    if (other->zoomed())
        other->centreZoom(fraction);
}

void ReferencePhoto::mirrorZoom(QPointF fraction)
{
    if (!lockedTwoPanes())
        return;
    LoupeView *reference = m_neighbours.sheet.previewIfMade()->reference();
    // A reference already zoomed is only moved to the fraction, which needs no image; otherwise
    // zoomReference has to find or load the full image first.
    if (reference->zoomed())
        reference->centreZoom(fraction);
    else
        zoomReference(fraction);
}

void ReferencePhoto::mirrorEndZoom()
{
    if (!lockedTwoPanes())
        return;
    m_neighbours.sheet.previewIfMade()->pane()->showFitted();
    m_neighbours.sheet.previewIfMade()->reference()->showFitted();
}

void ReferencePhoto::toggleLockScrolling()
{
    QCheckBox *lock = m_neighbours.sheet.preview()->side()->lockScrolling();
    // The checkbox sends no signal while it is flipped here, since the direct call to lockToggled
    // below does the work that follows. The blocker lasts to the end of the method, so that call
    // is covered too.
    const QSignalBlocker actedOnBelow(lock);
    lock->toggle();
    m_neighbours.loupe->lockToggled();
}
