// The contact sheet's data source: one cell per visible entry of the shown sheet, with its
// label lines and the buttons inside it.
#include "Korvelo/MainWindow/SheetDataSource.h"

#include "Korvelo/Common/Text/ThumbnailLabels.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Grid/PMCellView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Window/GridContextMenu.h"
#include "Korvelo/MainWindow/Seams/Window/InfoShowing.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"
#include "Korvelo/MainWindow/Seams/Sheet/PhotoTurns.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownGrid.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "KorveloCore/Imaging/Orientation.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <set>

namespace {

// A label line; a template naming a variable the engine doesn't know shows nothing rather
// than its braces.
QString labelLine(const QString &text, const Variables::Context &context)
{
    // Each name in braces is tried on its own before the line is evaluated, so one unknown name
    // blanks the whole line, even beside known ones. An opening brace that is never closed ends
    // the check, and the text is evaluated as it stands.
    for (qsizetype open = text.indexOf(u'{'); open >= 0; open = text.indexOf(u'{', open + 1)) {
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0)
            break;
        if (!Variables::expand(text.mid(open + 1, close - open - 1), context, QString()))
            return {};
    }
    return Variables::evaluate(text, context, QString());
}

// A photo paired with a JPEG shows both: IMG_1.NEF with the companion IMG_1.jpg reads "IMG_1.NEF +
// JPG".
QString cellName(const Photo &photo)
{
    if (!photo.companionJPEG())
        return photo.name();
    return photo.name() + QStringLiteral(" + ") + QFileInfo(*photo.companionJPEG()).suffix().toUpper();
}

// None for a still photo. A video has a value even before its facts arrive, though it may be
// empty; with the duration 0:12 and a 360 projection it reads "360 0:12".
std::optional<QString> cellDuration(const Photo &photo, const std::optional<PhotoInfo> &info)
{
    if (!photo.isVideo())
        return std::nullopt;
    const bool is360 = (info && info->extra.value(QStringLiteral("projection")) == QLatin1String("360")) || photo.is360();
    return (is360 ? QStringLiteral("360 ") : QString()) + (info ? info->extra.value(QStringLiteral("duration")) : QString());
}

} // namespace

SheetDataSource::SheetDataSource(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SheetDataSource::setGrid(GridView *grid)
{
    grid->setDataSource(this);
    grid->setDelegate(&m_neighbours.delegate);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &SheetDataSource::dropThumbsOutOfView);
    // The grid's callbacks may be called after this object is gone, so they check a guarded
    // pointer; the scroll bar connection ends by itself with its receiver.
    QPointer<SheetDataSource> self(this);
    grid->onPictureBoxChanged = [self](QSize box) {
        if (self)
            self->fitThumbsTo(box);
    };
    grid->onContextMenu = [self](std::optional<int> item) { return self ? self->m_neighbours.menu->gridMenu(item) : nullptr; };
    // The callback reports only later changes, so the box the grid has now is passed on by hand.
    fitThumbsTo(grid->pictureBox());
}

void SheetDataSource::fitThumbsTo(QSize box)
{
    // Pixmaps fitted to the former box are of no use in the new one, so they go even while there
    // is no pipeline.
    m_fittedPixmaps.clear();
    if (m_neighbours.pictures.pipeline())
        m_neighbours.pictures.pipeline()->setThumbFit(box);
}

int SheetDataSource::numberOfItems() const
{
    return m_neighbours.sheet.library() ? int(m_neighbours.sheet.library()->groups().size()) : 0;
}

// A cell stands for a group and shows its first photo; only the inside rating, the inside colors
// and the stack count come from the whole group. Mind the two numbers: `item` is the cell's
// position in the grid, `index` the photo's place in the library's list.
void SheetDataSource::fillCell(int item, PMCellView &cell)
{
    if (!m_neighbours.sheet.library())
        return;
    const std::shared_ptr<Library> library = m_neighbours.sheet.library();
    const int index = library->groups().first(item);
    const Photo &photo = library->photos().at(index);
    const std::optional<PhotoInfo> &info = library->infos().at(index);

    cell.insideRating = insideRating(item);
    cell.insideColors = insideColors(item);
    cell.hasCrop = photo.crop().has_value();
    cell.url = photo.url();
    cell.noPicture = m_neighbours.pictures.pipeline() && m_neighbours.pictures.pipeline()->isThumbMissing(photo.url());
    cell.name = cellName(photo);
    cell.labels = labelLines(index);
    cell.rating = int(photo.rating());
    cell.colorClass = int(photo.colorClass());
    cell.tagged = photo.isTagged();
    cell.stackCount = int(library->groups().at(item).size());
    cell.duration = cellDuration(photo, info);

    // The callbacks outlive this call. They hold the sheet weakly, so a cell doesn't keep a closed
    // sheet's library alive, and a click after either object went does nothing.
    QPointer<SheetDataSource> self(this);
    const std::weak_ptr<Library> sheet = library;
    cell.onTag = [self, sheet, index](bool option) {
        const std::shared_ptr<Library> library = sheet.lock();
        if (!self || !library)
            return;
        const QList<int> targets = self->cellTargets(index, option);
        // The targets switch together: with two of three tagged, the first click tags all three
        // and the next one untags all three.
        const bool allTagged = !targets.isEmpty() && std::all_of(targets.begin(), targets.end(), [&](int target) {
            return library->photos().at(target).isTagged();
        });
        library->update(targets, [tag = !allTagged](Photo &photo) { photo.setTagged(tag); });
    };
    cell.onRate = [self, sheet, index](int rating, bool option) {
        const std::shared_ptr<Library> library = sheet.lock();
        if (self && library)
            library->update(self->cellTargets(index, option), [rating](Photo &photo) { photo.setRating(rating); });
    };
    cell.onClass = [self, sheet, index](int colorClass, bool option) {
        const std::shared_ptr<Library> library = sheet.lock();
        if (self && library)
            library->update(self->cellTargets(index, option), [colorClass](Photo &photo) { photo.setColorClass(colorClass); });
    };
    cell.onPreview = [self, item] {
        if (self)
            self->m_neighbours.stepping->showLoupe(item);
    };
    cell.onRotate = [self, index](bool clockwise) {
        if (self)
            self->cellRotate(index, clockwise);
    };
    // Both numbers are needed: the selection is made by cell, but looked up by photo.
    cell.onInfo = [self, item, index] {
        if (self)
            self->cellInfo(item, index);
    };

    const std::optional<QStringList> transferred = Defaults::standard().stringListValue(QStringLiteral("transferredPaths"));
    cell.transferred = transferred && transferred->contains(photo.url());
    // Looked up with contains() first, because value() alone would give an empty report for a
    // photo that has none.
    cell.credentials = library->credentials().contains(photo.url())
                           ? std::optional<Provenance::Report>(library->credentials().value(photo.url()))
                           : std::nullopt;
    const QSet<QString> &sent = m_sentToLiveRequests;
    // The set holds standardised paths, so the photo's path is cleaned before it is looked up; an
    // empty set spares that work for each cell.
    cell.sent = !sent.isEmpty() && sent.contains(QDir::cleanPath(photo.url()));
}

// Gives an empty pixmap until the pipeline has the picture, and asks for it on the way;
// thumbReady() has the cell painted again once it is delivered.
QPixmap SheetDataSource::thumbnail(int item)
{
    if (!m_neighbours.sheet.library() || !m_neighbours.pictures.pipeline())
        return {};
    const QString &url = shownPhoto(item).url();
    const QImage thumb = m_neighbours.pictures.pipeline()->thumbImage(url);
    if (thumb.isNull()) {
        // Asked again, a file without a picture would be read at every repaint.
        if (!m_neighbours.pictures.pipeline()->isThumbMissing(url))
            m_neighbours.pictures.pipeline()->requestThumb(url);
        return {};
    }
    m_thumbPixmaps.prune(m_neighbours.pictures.pipeline()->thumbCount() + 200,
                                [this](const QString &file) { return m_neighbours.pictures.pipeline()->thumbImage(file); });
    return m_thumbPixmaps.pixmap(url, thumb, thumb.devicePixelRatio());
}

QPixmap SheetDataSource::fittedThumbnail(int item, QSize pixels, qreal ratio)
{
    if (!m_neighbours.sheet.library() || !m_neighbours.pictures.pipeline())
        return {};
    const QString &url = shownPhoto(item).url();
    const QImage image = m_neighbours.pictures.pipeline()->fittedThumbImage(url);
    // Only a copy of exactly the asked size will do: one of 300 by 200 is refused when 301 by 200
    // is wanted. The cached pixmap is then forgotten too. Nothing is requested here; that is left
    // to thumbnail().
    if (image.isNull() || image.size() != pixels) {
        m_fittedPixmaps.forget(url);
        return {};
    }
    const ImagePipeline *pipeline = m_neighbours.pictures.pipeline();
    m_fittedPixmaps.prune(pipeline->thumbCount() + 200,
                          [pipeline](const QString &file) { return pipeline->fittedThumbImage(file); });
    return m_fittedPixmaps.pixmap(url, image, ratio);
}

// One line for each stored template, in their order; a template without a value still takes its
// place as an empty line.
QStringList SheetDataSource::labelLines(int index)
{
    if (!m_neighbours.sheet.library())
        return {};
    const QStringList templates = ThumbnailLabels::stored();
    const std::optional<PhotoInfo> &info = m_neighbours.sheet.library()->infos().at(index);
    // As many lines before the facts arrive as after, so cells keep their height.
    if (!info)
        return QStringList(templates.size(), QString());
    const Photo &photo = m_neighbours.sheet.library()->photos().at(index);
    Variables::Context context(photo.url(), *info, photo.rating(), photo.colorClass(), photo.isTagged());
    // The IPTC values may have to be read from disk, so they are fetched only when a template uses
    // them, and once for all the lines.
    if (std::any_of(templates.begin(), templates.end(), [](const QString &text) { return Variables::usesIPTC(text); }))
        context.iptc = labelIPTC(photo);
    QStringList lines;
    for (const QString &text : templates)
        lines.append(labelLine(text, context));
    return lines;
}

// Values are cached by the photo's path and hold as long as the file that carries the metadata,
// the photo itself or its sidecar, keeps its modification time. A missing sidecar has no stamp,
// and that is cached as well: the entry serves until a sidecar appears.
QMap<QString, QString> SheetDataSource::labelIPTC(const Photo &photo)
{
    const QString file = IPTC::embedsMetadata(photo.url()) ? photo.url() : photo.sidecar();
    const QFileInfo fileInfo(file);
    // Taken before the read: if the file changes meanwhile, the entry keeps the older stamp and
    // the next call reads again.
    const std::optional<QDateTime> stamp = fileInfo.exists() ? std::optional(fileInfo.lastModified()) : std::nullopt;
    const auto cached = m_labelIPTCCache.constFind(photo.url());
    if (cached != m_labelIPTCCache.constEnd() && cached->stamp == stamp)
        return cached->values;
    const IPTC::Values values = IPTC::read(photo);
    m_labelIPTCCache.insert(photo.url(), LabelIPTC{stamp, values});
    return values;
}

// The first photo of the cell's group, the same one fillCell() describes. Callers check that there
// is a library before they ask, and the reference is good only while its list of photos is
// unchanged.
const Photo &SheetDataSource::shownPhoto(int item) const
{
    return m_neighbours.sheet.library()->photos().at(m_neighbours.sheet.library()->groups().first(item));
}

// Runs at every move of the scroll bar. A load cancelled here isn't lost for good, since
// thumbnail() asks again when the cell is next painted without a picture.
void SheetDataSource::dropThumbsOutOfView()
{
    if (!m_neighbours.sheet.library() || !m_neighbours.pictures.pipeline() || !m_neighbours.grid.grid())
        return;
    // The pipeline is told what to keep, not what to drop.
    QSet<QString> keep;
    for (int item : m_neighbours.grid.grid()->visibleItems())
        keep.insert(shownPhoto(item).url());
    m_neighbours.pictures.pipeline()->cancelThumbs(keep);
}

void SheetDataSource::thumbReady(const QString &file)
{
    if (!m_neighbours.sheet.library() || !m_neighbours.grid.grid())
        return;
    // Every cell showing it, in view or not: the grid's fitted copies of the others are
    // stale too.
    const QList<int> items = m_photoCells.cellsOf(*m_neighbours.sheet.library(), file);
    if (!items.isEmpty())
        m_neighbours.grid.grid()->reloadPictures(items);
}

// With the photos 3 and 5 acted on, a click in the cell of 8 gives 8 alone, and with `option` 3, 5
// and 8. The clicked photo is always among the targets.
QList<int> SheetDataSource::cellTargets(int index, bool option) const
{
    if (!option)
        return {index};
    QList<int> targets = m_neighbours.cells->actionPhotos();
    if (!targets.contains(index))
        targets.append(index);
    return targets;
}

// Unlike cellTargets() this takes no modifier: with 3 and 5 acted on, a click on 5 turns both, and
// a click on 8 turns only 8.
void SheetDataSource::cellRotate(int index, bool clockwise)
{
    const QList<int> action = m_neighbours.cells->actionPhotos();
    m_neighbours.turns->rotate(action.contains(index) ? action : QList<int>{index},
                  [clockwise](Orientation orientation) { return orientation.rotated(clockwise); });
}

void SheetDataSource::cellInfo(int item, int index)
{
    // The info window shows the photos acted on, so a cell outside the selection is selected
    // first. One inside it leaves the selection whole, and the window covers all of it.
    if (m_neighbours.grid.grid() && !m_neighbours.cells->selectedPhotos().contains(index))
        m_neighbours.grid.grid()->setSelection({item});
    m_neighbours.info->showInfo();
}

// The grid knows cell positions only; visible() turns them into photo indices, so every selected
// item must still be a position in that list.
QList<int> SheetDataSource::shownPhotosOfSelection() const
{
    QList<int> photos;
    if (!m_neighbours.sheet.library() || !m_neighbours.grid.grid())
        return photos;
    const QList<int> visible = m_neighbours.sheet.library()->visible();
    for (int item : m_neighbours.grid.grid()->selectedItems())
        photos.append(visible.at(item));
    return photos;
}

// The highest rating among the photos behind the first: ratings of 5, 2 and 4 give 4, and a photo
// on its own gives 0. A group must hold at least one photo, as subspan(1) isn't defined on an
// empty span.
int SheetDataSource::insideRating(int position) const
{
    // One group's span, not members(), which builds every group's list on each call.
    const std::span<const int> members = m_neighbours.sheet.library()->groups().at(position);
    int highest = 0;
    for (int member : members.subspan(1))
        highest = std::max(highest, int(m_neighbours.sheet.library()->photos().at(member).rating()));
    return highest;
}

// The color classes found behind the first photo, each once and in ascending order, without 0 and
// without the first photo's own: 2 followed by 3, 0, 2, 1 and 3 gives 1 and 3.
QList<int> SheetDataSource::insideColors(int position) const
{
    const std::span<const int> members = m_neighbours.sheet.library()->groups().at(position);
    const qint64 own = m_neighbours.sheet.library()->photos().at(members.front()).colorClass();
    std::set<int> classes;
    for (int member : members.subspan(1)) {
        const qint64 colorClass = m_neighbours.sheet.library()->photos().at(member).colorClass();
        if (colorClass != 0 && colorClass != own)
            classes.insert(int(colorClass));
    }
    return QList<int>(classes.begin(), classes.end());
}

// Drops only the pixmaps made here; the pipeline's images and the cached IPTC values stay, so the
// next painting makes new pixmaps from what the pipeline then holds.
void SheetDataSource::forgetPictures()
{
    m_thumbPixmaps.clear();
    m_fittedPixmaps.clear();
}
