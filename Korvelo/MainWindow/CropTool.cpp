/*
 * Turns the crop controls of the loupe and its side panel into crops stored on the library's
 * photos, and draws the stored crop back. Straightened, turned and shape-fitted crops are
 * rectangles in fractions of the shown picture plus an angle in degrees; cropChanged converts and
 * stores them, then refreshCropAndClipping reads the library again and updates overlay, slider and
 * angle text. The proportion comes from currentCropAspect, where m_cropAspectOverride beats the
 * shape picked in the panel, and the pane must be given it before a crop is fitted. Between calls
 * the tool also remembers the crop Esc returns to and the start of a straightening drag.
 */
#include "Korvelo/MainWindow/CropTool.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Loupe/ClippingControl.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MainWindow/Seams/Loupe/ZoomedPicture.h"
#include "Korvelo/PreviewWindow/ClickToEditField.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "Platform/Settings/Defaults.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// The setting that holds the title of the last chosen shape; addCustomCropShape goes back to it
// when no new shape comes of the question.
const QString cropShapeTitleKey = QStringLiteral("cropShapeTitle");
const QRectF wholePicture(0, 0, 1, 1);
// Edges this close to the picture's and an angle this small are no crop at all.
constexpr double edgeSlack = 0.0001;
// Far below the tenth of a degree that straightening rounds to, so a turn of 0.1 still counts as a
// crop.
constexpr double angleSlack = 0.001;

QString angleText(double degrees)
{
    return QString::asprintf("%.1f\u00B0", degrees);
}

// Halves round away from zero: 1.25 gives 1.3 and -1.25 gives -1.3.
double tenths(double degrees)
{
    return std::round(degrees * 10) / 10;
}

// The result may reach past the picture: a width of 0.4 about x = 0.9 runs from 0.7 to 1.1. Both
// callers therefore pass it through the pane's cropFitted before storing it.
QRectF centredOn(QPointF centre, double width, double height)
{
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// The window-modal question for a custom shape: a width and a height with "×" between.
std::optional<std::pair<QString, QString>> askForShape(QWidget *window)
{
    QDialog dialog(window);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(QStringLiteral("Custom crop shape"));
    auto *message = new QLabel(QStringLiteral("Custom crop shape"), &dialog);
    auto *informative = new QLabel(
        QStringLiteral("Type a width and height: a ratio such as 5 and 7, or pixel sizes such as 3000 and 2216. The crop "
                       "keeps that proportion; set the exact pixel size when you save or export."),
        &dialog);
    informative->setWordWrap(true);
    auto *width = new QLineEdit(&dialog);
    width->setPlaceholderText(QStringLiteral("Width"));
    width->setAccessibleName(QStringLiteral("Width"));
    width->setFixedSize(90, 24);
    auto *times = new QLabel(QStringLiteral("\u00D7"), &dialog);
    times->setFixedSize(16, 18);
    auto *height = new QLineEdit(&dialog);
    height->setPlaceholderText(QStringLiteral("Height"));
    height->setAccessibleName(QStringLiteral("Height"));
    height->setFixedSize(90, 24);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QGridLayout(&dialog);
    layout->addWidget(message, 0, 0, 1, 3);
    layout->addWidget(informative, 1, 0, 1, 3);
    layout->addWidget(width, 2, 0);
    layout->addWidget(times, 2, 1);
    layout->addWidget(height, 2, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);
    width->setFocus();
    // exec() blocks in its own event loop until the dialog closes. The two texts go back as typed;
    // typedNumber judges them later.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{width->text(), height->text()};
}

} // namespace

CropTool::CropTool(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

// Takes the text by value because replace() edits it in place. A comma is a decimal sign and never
// groups thousands: "2,5" reads as 2.5 and "3,000" as 3.
std::optional<double> CropTool::typedNumber(QString text)
{
    bool ok = false;
    const double value = text.replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    // "inf", "nan" and numbers too large for a double are refused like text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The library's own orientation wins; failing that, the number is read from the file once and kept
// in m_fileOrientations under the photo's url, so redrawing doesn't open the file again. The index
// must be valid and a library loaded.
Orientation CropTool::shownOrientation(int photo)
{
    const Photo &shown = m_neighbours.sheet.library()->photos().at(photo);
    if (const std::optional<qint64> exif = shown.orientation())
        return Orientation::fromExif(*exif);
    auto cached = m_fileOrientations.constFind(shown.url());
    if (cached == m_fileOrientations.constEnd())
        cached = m_fileOrientations.insert(shown.url(), OrientationFiles::ofFile(shown.url()));
    return Orientation::fromExif(*cached);
}

// The pane's size is preferred while the loupe shows this very photo, as that is the picture the
// crop is drawn on. Other photos fall back to the size in their info.
QSizeF CropTool::cropPictureSize(int photo)
{
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe && m_neighbours.sheet.currentPhotoIndex() == photo)
        if (const std::optional<QSizeF> size = m_neighbours.sheet.preview()->pane()->pictureSize())
            return *size;
    if (const std::optional<PhotoInfo> &info = m_neighbours.sheet.library()->infos().value(photo);
        info && info->width > 0 && info->height > 0) {
        // The info's size is taken before orientation: a 6000 by 4000 photo shown on its side
        // counts as 4000 by 6000.
        const QSizeF size(double(info->width), double(info->height));
        return shownOrientation(photo).swapsSides() ? size.transposed() : size;
    }
    // With no size known a 3:2 picture is assumed, so callers still get positive sides to work
    // with.
    return {3, 2};
}

// A photo without a crop gives the whole picture at angle 0, so the result can't tell "no crop"
// from a crop of everything. Whoever needs the difference asks the photo itself, as
// refreshCropAndClipping does.
CropTool::ShownCrop CropTool::shownCrop(int photo)
{
    const std::optional<Crop> &crop = m_neighbours.sheet.library()->photos().at(photo).crop();
    if (!crop)
        return {wholePicture, 0};
    const Crop::Shown shown = crop->shown(shownOrientation(photo), cropPictureSize(photo));
    return {shown.rect, shown.angle};
}

void CropTool::cropChanged(const QRectF &rect, double angle)
{
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (!current)
        return;
    // All four edges must lie within the slack: a right edge at 0.99995 still counts as whole, one
    // at 0.999 doesn't. The angle is tested apart, so the whole rectangle turned by 2 degrees is
    // stored as a crop.
    const bool whole = std::abs(rect.left()) < edgeSlack && std::abs(rect.top()) < edgeSlack
                       && std::abs(rect.right() - 1) < edgeSlack && std::abs(rect.bottom() - 1) < edgeSlack;
    if (whole && std::abs(angle) < angleSlack)
        m_neighbours.sheet.library()->setCrop({*current}, std::nullopt);
    else
        m_neighbours.sheet.library()->setCrop({*current},
                                  Crop::fromShown(rect, angle, shownOrientation(*current), cropPictureSize(*current)));
    // Draws from the library what was just stored, and ends any straightening drag by dropping its
    // base.
    refreshCropAndClipping();
}

// Width over height in pixels of the shown picture, not in fractions; none means the crop is free.
// An override from turning the crop, or from a crop found under "Original", goes before the
// panel's shape.
std::optional<double> CropTool::currentCropAspect()
{
    if (m_cropAspectOverride)
        return m_cropAspectOverride;
    const std::optional<CropShapeKind> kind = m_neighbours.sheet.preview()->side()->selectedShapeKind();
    if (!kind || kind->type == CropShapeKind::Type::Free)
        return std::nullopt;
    if (kind->type == CropShapeKind::Type::Ratio)
        return kind->ratio;
    const std::optional<QSizeF> size = m_neighbours.sheet.preview()->pane()->pictureSize();
    if (!size)
        return std::nullopt;
    // A kind that is neither free nor a ratio takes the picture's own proportion, 1.5 for 6000 by
    // 4000. The floor of 1 keeps a zero height from dividing.
    return size->width() / std::max(size->height(), 1.0);
}

// Hands the pane the proportion without refitting or storing the crop; cropShapeChosen is the way
// that also fits it.
void CropTool::cropShapeChangedQuietly()
{
    m_neighbours.sheet.preview()->pane()->setCropAspect(currentCropAspect());
}

void CropTool::turnCropTool(bool on)
{
    // The tool is set up below, even when the button already showed the state.
    QPushButton *button = m_neighbours.sheet.preview()->side()->cropTool();
    // With the button's signals blocked, a handler of its toggling can't run the setup a second
    // time beside the direct call below.
    const QSignalBlocker actedOnBelow(button);
    button->setChecked(on);
    cropToolToggled();
}

// Brings the pane in line with the button, for switching on as well as off. The override is
// settled before cropShapeChangedQuietly passes the proportion on.
void CropTool::cropToolToggled()
{
    LoupeView *loupe = m_neighbours.sheet.preview()->pane();
    const bool on = m_neighbours.sheet.preview()->side()->cropTool()->isChecked();
    loupe->setCropTool(on);
    loupe->setShiftFreesCrop(!Defaults::standard().boolValue(QStringLiteral("cropShiftLocks")).value_or(false));
    // Left over from an earlier session, the override would beat the shape now chosen in the
    // panel.
    m_cropAspectOverride.reset();
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (on && current) {
        const std::optional<Crop> &crop = m_neighbours.sheet.library()->photos().at(*current).crop();
        // The url is kept with the crop so that Esc can tell whether the loupe has since moved to
        // another photo.
        m_cropSessionStart = std::pair{m_neighbours.sheet.library()->photos().at(*current).url(), crop};
        // On the shape "Original" the tool keeps the proportions of the crop already there.
        const std::optional<CropShapeKind> kind = m_neighbours.sheet.preview()->side()->selectedShapeKind();
        const std::optional<QSizeF> size = loupe->pictureSize();
        if (kind && kind->type == CropShapeKind::Type::Original && crop && size) {
            const QRectF rect = shownCrop(*current).rect;
            // Fractions become pixels before dividing: on 6000 by 4000, a crop 0.4 wide and 0.9
            // high is 2400 by 3600, a proportion of 0.667. A crop without height sets no override.
            if (rect.height() > 0)
                m_cropAspectOverride = rect.width() * size->width() / (rect.height() * size->height());
        }
    }
    if (on) {
        // Dropped before fitting, so a zoom still waiting doesn't undo the fitted view the tool
        // starts from.
        m_neighbours.zoom->dropPendingZoom();
        loupe->showFitted();
    }
    cropShapeChangedQuietly();
    refreshCropAndClipping();
}

// Returns false while the tool is off or no photo is current, which leaves the key to its other
// uses. CullKeys asks here before its own loupe keys, so with the tool on Esc leaves the tool and
// not the loupe.
bool CropTool::cropKey(int key, const QString &text)
{
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (!m_neighbours.sheet.preview()->pane()->cropTool() || !current)
        return false;
    // Nothing needs storing here: cropChanged has already written the edits to the library.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        turnCropTool(false);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The crop goes back only on the photo the session began on, and only if it differs. This
        // comes before the tool is switched off, as that redraws from the library.
        if (m_cropSessionStart && m_cropSessionStart->first == m_neighbours.sheet.library()->photos().at(*current).url()
            && m_cropSessionStart->second != m_neighbours.sheet.library()->photos().at(*current).crop())
            m_neighbours.sheet.library()->setCrop({*current}, m_cropSessionStart->second);
        turnCropTool(false);
        return true;
    }
    if (text.compare(QStringLiteral("x"), Qt::CaseInsensitive) == 0) {
        turnCropQuarter();
        return true;
    }
    return false;
}

// Turns the shape first, then the rectangle, so that the pane has the new proportion before the
// turned crop is fitted. Called from cropKey alone, which has made sure of a current photo.
void CropTool::turnCropQuarter()
{
    PreviewSidePanel *side = m_neighbours.sheet.preview()->side();
    const std::optional<double> aspect = currentCropAspect();
    // A square is the same when turned, and a free crop has no shape to turn; for both, just the
    // rectangle below is handled.
    if (aspect && std::abs(*aspect - 1) > 0.001) {
        const std::optional<CropShapeKind> kind = side->selectedShapeKind();
        int turned = -1;
        // Looks for a listed ratio that is the inverse of the present one, 0.667 for 1.5. With an
        // override in force the panel's shape isn't the one in use, so the search is skipped.
        if (!m_cropAspectOverride && kind && kind->type == CropShapeKind::Type::Ratio)
            for (int index = 0; index < side->shapeKinds().size() && turned < 0; ++index) {
                const CropShapeKind &other = side->shapeKinds().at(index);
                if (other.type == CropShapeKind::Type::Ratio && std::abs(other.ratio - 1 / *aspect) < 0.001)
                    turned = index;
            }
        if (turned >= 0) {
            // The combo box carries indexes into shapeKinds() as item data, so the position is
            // found through the data and not taken to be the same number.
            side->cropShape()->setCurrentIndex(side->cropShape()->findData(turned));
            Defaults::standard().setValue(cropShapeTitleKey, side->cropShape()->currentText());
        } else {
            // No listed shape fits, so the inverse is held as an override; pressing X again
            // inverts it back.
            m_cropAspectOverride = 1 / *aspect;
        }
    }
    const std::optional<QSizeF> size = m_neighbours.sheet.preview()->pane()->pictureSize();
    if (!size)
        return;
    // The same pixel size turned a quarter, about the same centre.
    const ShownCrop old = shownCrop(*m_neighbours.sheet.currentPhotoIndex());
    // The factors h / w and w / h convert between fractions of the two sides. On 6000 by 4000, a
    // crop of 0.5 by 0.5 is 3000 by 2000 pixels; turned it is 0.333 by 0.75, which is 2000 by
    // 3000.
    const double w = size->width();
    const double h = size->height();
    const QRectF turnedRect = centredOn(old.rect.center(), old.rect.height() * h / w, old.rect.width() * w / h);
    cropShapeChangedQuietly();
    cropChanged(m_neighbours.sheet.preview()->pane()->cropFitted(turnedRect, old.angle), old.angle);
}

void CropTool::cropShapeChanged()
{
    PreviewSidePanel *side = m_neighbours.sheet.preview()->side();
    const int tag = side->cropShape()->currentData().toInt();
    // Two entries of the list are commands, not shapes. Removing the custom shapes falls back to
    // "Original" and goes on as a normal choice; adding one returns early, because
    // addCustomCropShape calls cropShapeChosen itself once it has a valid shape.
    if (tag == PreviewSidePanel::removeCustomShapesTag) {
        PreviewSidePanel::setCustomShapes({});
        side->rebuildCropShapes(QStringLiteral("Original"));
    } else if (tag == PreviewSidePanel::customShapeTag) {
        addCustomCropShape();
        return;
    }
    cropShapeChosen();
}

void CropTool::cropShapeChosen()
{
    Defaults::standard().setValue(cropShapeTitleKey, m_neighbours.sheet.preview()->side()->cropShape()->currentText());
    // The order matters: the override must be gone before the proportion is worked out, and the
    // pane must hold that proportion before fitCropToShape reads it back.
    m_cropAspectOverride.reset();
    m_neighbours.sheet.preview()->pane()->setCropAspect(currentCropAspect());
    fitCropToShape();
}

void CropTool::addCustomCropShape()
{
    PreviewSidePanel *side = m_neighbours.sheet.preview()->side();
    // The title comes from the settings because the list itself now stands on the command that
    // asked for a custom shape.
    const QString returnTo = Defaults::standard().stringValue(cropShapeTitleKey).value_or(QStringLiteral("Original"));
    const auto answer = askCustomShape ? askCustomShape() : askForShape(m_neighbours.sheet.preview());
    const std::optional<double> width = answer ? typedNumber(answer->first) : std::nullopt;
    const std::optional<double> height = answer ? typedNumber(answer->second) : std::nullopt;
    // Cancelling, text that is no number, zero and negative values all end the same way: the
    // former shape is selected again and the crop stays as it was.
    if (!width || !height || *width <= 0 || *height <= 0) {
        side->rebuildCropShapes(returnTo);
        return;
    }
    const QList<double> shape{*width, *height};
    QList<QList<double>> shapes = PreviewSidePanel::customShapes();
    // The pair is compared as typed, so 5 by 7 is added once, while 10 by 14 becomes an entry of
    // its own despite the equal ratio.
    if (!shapes.contains(shape))
        shapes.append(shape);
    PreviewSidePanel::setCustomShapes(shapes);
    side->rebuildCropShapes(PreviewSidePanel::customTitle(shape));
    cropShapeChosen();
}

// Shrinks the crop about its centre to the pane's proportion and never enlarges it. It keeps the
// width if the matching height fits inside the old crop, else keeps the height. For a square on a
// whole 6000 by 4000 picture, width 1 would need height 1.5, so height stays 1 and width becomes
// 0.667, 4000 pixels each way.
void CropTool::fitCropToShape()
{
    LoupeView *loupe = m_neighbours.sheet.preview()->pane();
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    const std::optional<double> aspect = loupe->cropAspect();
    const std::optional<QSizeF> size = loupe->pictureSize();
    if (!loupe->cropTool() || !aspect || !current || !size)
        return;
    const ShownCrop old = shownCrop(*current);
    const double w = size->width();
    const double h = size->height();
    double width = old.rect.width();
    double height = width * w / (*aspect * h);
    if (height > old.rect.height()) {
        height = old.rect.height();
        width = *aspect * height * h / w;
    }
    // A crop already in shape is not stored again, so choosing the same shape twice leaves the
    // photo's crop untouched.
    if (std::abs(width - old.rect.width()) <= 0.0005 && std::abs(height - old.rect.height()) <= 0.0005)
        return;
    cropChanged(loupe->cropFitted(centredOn(old.rect.center(), width, height), old.angle), old.angle);
}

// Redraws everything the crop shows in the loupe and panel from the library and the settings; on
// the grid it returns at once. Call it after a change to the stored crop, else the overlay and
// angle keep their old values.
void CropTool::refreshCropAndClipping()
{
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (m_neighbours.sheet.place().mode() != SheetPlace::Mode::loupe || !current)
        return;
    markCropPaste();
    LoupeView *loupe = m_neighbours.sheet.preview()->pane();
    PreviewSidePanel *side = m_neighbours.sheet.preview()->side();
    const bool cropped = Defaults::standard().boolValue(QStringLiteral("cropPreview")).value_or(true);
    if (cropped != loupe->showCropped())
        loupe->setShowCropped(cropped);
    // The crop is drawn if the panel's box asks for it, the tool is on or the picture is shown
    // cropped.
    const bool drawn = side->cropShow()->isChecked() || loupe->cropTool() || cropped;
    // The stored crop is the truth again from here on; an old base would make the next
    // straightening start from a crop since replaced.
    m_straightenBase.reset();
    const ShownCrop shown = shownCrop(*current);
    loupe->setCropAngle(drawn ? shown.angle : 0);
    const bool hasCrop = m_neighbours.sheet.library()->photos().at(*current).crop().has_value();
    // The rectangle also needs a real crop, whereas the panel below gets the stored angle even
    // when nothing is drawn.
    loupe->setCropRect(drawn && hasCrop ? std::optional(shown.rect) : std::nullopt);
    loupe->layoutOverlays();
    side->setStraightenAngle(shown.angle);
    side->straightenValue()->setText(angleText(shown.angle));
    m_neighbours.clipping->refreshClipping();
}

void CropTool::toggleCropPreview()
{
    // Unset counts as on, as in refreshCropAndClipping, so the first toggle switches the cropped
    // view off.
    const bool cropped = !Defaults::standard().boolValue(QStringLiteral("cropPreview")).value_or(true);
    Defaults::standard().setValue(QStringLiteral("cropPreview"), cropped);
    m_neighbours.sheet.preview()->pane()->setShowCropped(cropped);
    refreshCropAndClipping();
}

void CropTool::cropShieldToggled()
{
    Defaults::standard().setValue(QStringLiteral("cropShow"), m_neighbours.sheet.preview()->side()->cropShow()->isChecked());
    refreshCropAndClipping();
}

// Without save just the pane and the panel change, as a preview; with it the result goes to the
// library. Straightening switches the crop tool on by itself.
void CropTool::straighten(double angle, bool save)
{
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    if (m_neighbours.sheet.place().mode() != SheetPlace::Mode::loupe || !current)
        return;
    LoupeView *loupe = m_neighbours.sheet.preview()->pane();
    // Must come before the base is read, because switching the tool on refreshes and so clears the
    // base.
    if (!loupe->cropTool())
        turnCropTool(true);
    // Turning from the drag's fixed start keeps the rectangle from drifting.
    const ShownCrop base = m_straightenBase.value_or(shownCrop(*current));
    // The first step of a drag takes the stored crop as base and the later ones reuse it: sliding
    // through 1, 2 and 3 degrees turns the same starting rectangle three times, not the result of
    // the step before.
    m_straightenBase = base;
    const QRectF rect = loupe->cropRotated(base.rect, base.angle, angle);
    loupe->setCropAngle(angle);
    loupe->setCropRect(rect);
    loupe->layoutOverlays();
    m_neighbours.sheet.preview()->side()->setStraightenAngle(angle);
    m_neighbours.sheet.preview()->side()->straightenValue()->setText(angleText(angle));
    if (save) {
        m_straightenBase.reset();
        cropChanged(rect, angle);
    }
}

// Rounding to tenths makes the stored angle the one the text field shows.
void CropTool::straightenSlid()
{
    QSlider *slider = m_neighbours.sheet.preview()->side()->straighten();
    // Dragging previews; the release and keyboard steps store.
    straighten(tenths(m_neighbours.sheet.preview()->side()->straightenAngle()), !slider->isSliderDown());
}

void CropTool::straightenTyped()
{
    QString text = m_neighbours.sheet.preview()->side()->straightenValue()->text();
    const std::optional<double> angle = typedNumber(text.remove(QStringLiteral("\u00B0")));
    // Leaving the field unedited must not store anything: an angle of 1.23 shows as 1.2, and that
    // difference of 0.03 is ignored. Larger changes are held within 45 degrees either way, so 50
    // becomes 45. Unusable text is replaced by the stored angle through the refresh.
    if (angle && std::abs(*angle - m_neighbours.sheet.preview()->pane()->cropAngle()) > 0.05)
        straighten(std::clamp(tenths(*angle), -45.0, 45.0), true);
    else
        refreshCropAndClipping();
}

// In the loupe a crop command acts on the shown photo alone, whatever is selected in the grid;
// elsewhere it acts on the action photos, in ascending order. The list may be empty.
QList<int> CropTool::opPhotosForCrop() const
{
    if (m_neighbours.sheet.place().mode() == SheetPlace::Mode::loupe) {
        const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
        return current ? QList<int>{*current} : QList<int>{};
    }
    QList<int> photos = m_neighbours.cells.actionPhotos();
    std::sort(photos.begin(), photos.end());
    return photos;
}

void CropTool::cropClear()
{
    if (!m_neighbours.sheet.library())
        return;
    m_neighbours.sheet.library()->setCrop(opPhotosForCrop(), std::nullopt);
    refreshCropAndClipping();
}

void CropTool::cropCopy()
{
    const std::optional<int> current = m_neighbours.sheet.currentPhotoIndex();
    // Copying from an uncropped photo also drops the crop copied before, so paste becomes
    // unavailable again.
    m_copiedCrop = current ? m_neighbours.sheet.library()->photos().at(*current).crop() : std::nullopt;
    if (m_copiedCrop)
        m_neighbours.messages.showBanner(QStringLiteral("Crop copied"), true, false);
    else
        m_neighbours.messages.showBanner(QStringLiteral("This photo has no crop to copy."), false, false);
    markCropPaste();
}

void CropTool::markCropPaste()
{
    Unavailable::mark(*m_neighbours.sheet.preview()->side()->cropPaste(),
                      m_copiedCrop ? std::nullopt
                                   : std::optional(QStringLiteral("Paste puts a copied crop on this photo: copy the crop "
                                                                  "of a cropped photo first.")));
}

void CropTool::cropPaste()
{
    if (!m_neighbours.sheet.library() || !m_copiedCrop) {
        Beep::sound();
        return;
    }
    // The stored Crop is passed on, not its shown rectangle, so shownCrop later places it by each
    // photo's own orientation and size.
    m_neighbours.sheet.library()->setCrop(opPhotosForCrop(), m_copiedCrop);
    refreshCropAndClipping();
}
