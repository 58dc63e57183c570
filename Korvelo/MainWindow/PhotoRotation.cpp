#include "Korvelo/MainWindow/PhotoRotation.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace {

// Sets photos back to the orientations they had before a rotation, and turns them again
// on redo. Acts only while its sheet is still the one shown.
class RotateCommand : public QUndoCommand
{
public:
    using Redo = std::function<void()>;
    using Restore = std::function<void(int index, Orientation orientation)>;
    using Shown = std::function<bool()>;

    RotateCommand(QList<std::pair<int, Orientation>> before, Redo redo, Restore restore, Shown shown)
        : QUndoCommand(QStringLiteral("Rotate"))
        , m_before(std::move(before))
        , m_redo(std::move(redo))
        , m_restore(std::move(restore))
        , m_shown(std::move(shown))
    {
    }

    void undo() override
    {
        if (!m_shown())
            return;
        for (const auto &[index, orientation] : m_before)
            m_restore(index, orientation);
    }

    void redo() override
    {
        if (m_shown())
            m_redo();
    }

private:
    QList<std::pair<int, Orientation>> m_before;
    Redo m_redo;
    Restore m_restore;
    Shown m_shown;
};

} // namespace

PhotoRotation::PhotoRotation(const Neighbours &neighbours)
    : m_sheet(neighbours.sheet)
    , m_pictures(neighbours.pictures)
    , m_targets(neighbours.targets)
    , m_stepping(neighbours.stepping)
    , m_refresh(neighbours.refresh)
    , m_undo(neighbours.undo)
{
}

void PhotoRotation::rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &transform)
{
    if (!m_sheet.library() || indexes.isEmpty()) {
        Beep::sound();
        return;
    }
    QList<std::pair<int, Orientation>> before;
    for (int index : indexes) {
        const Photo &photo = m_sheet.library()->photos().at(index);
        before.append({index, Orientation::fromExif(photo.orientation().value_or(OrientationFiles::ofFile(photo.url())))});
    }
    QPointer<PhotoRotation> self(this);
    const std::weak_ptr<Library> sheet = m_sheet.library();
    const auto shown = [self, sheet] {
        const std::shared_ptr<Library> library = sheet.lock();
        return self && library && library == self->m_sheet.library();
    };
    const auto onRotated = [self](int index, std::optional<qint64> exif) {
        if (self)
            self->rotated(index, exif);
    };
    const auto turn = [sheet, indexes, transform, onRotated] { sheet.lock()->rotate(indexes, transform, onRotated); };
    const auto restore = [sheet, onRotated](int index, Orientation orientation) {
        sheet.lock()->rotate({index}, [orientation](Orientation) { return orientation; }, onRotated);
    };
    // Pushing runs redo(), which turns the photos.
    m_undo.push(new RotateCommand(std::move(before), turn, restore, shown));
}

void PhotoRotation::rotateSelection(bool clockwise)
{
    rotate(m_targets.opPhotos(), [clockwise](Orientation orientation) { return orientation.rotated(clockwise); });
}

void PhotoRotation::mirrorSelection(bool horizontal)
{
    rotate(m_targets.opPhotos(), [horizontal](Orientation orientation) {
        return horizontal ? orientation.mirroredHorizontally() : orientation.mirroredVertically();
    });
}

void PhotoRotation::rotated(int index, std::optional<qint64> exif)
{
    if (!m_sheet.library())
        return;
    const QString url = m_sheet.library()->photos().at(index).url();
    if (ImagePipeline *pipeline = m_pictures.pipeline()) {
        pipeline->setOrientation(url, exif ? std::optional<int>(int(*exif)) : std::nullopt);
        pipeline->requestThumb(url);
    }
    if (m_sheet.place().mode() == SheetPlace::Mode::loupe && m_sheet.place().currentPhoto() == index) {
        m_stepping.leaveZoom();
        m_refresh.refreshLoupe();
    }
}
