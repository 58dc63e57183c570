#pragma once

#include "Korvelo/Common/Appearance/ImagePixmaps.h"
#include "Korvelo/ContactSheet/Grid/GridDataSource.h"
#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/PhotoCells.h"
#include "Korvelo/MainWindow/Seams/Window/SentLiveRequests.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownCells.h"
#include "Korvelo/MainWindow/Seams/Sheet/StackRatings.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbArrivals.h"
#include "Korvelo/MainWindow/Seams/Sheet/ThumbTrimming.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CellSelection;
class GridContextMenu;
class GridDelegate;
class GridView;
class InfoShowing;
class LoupeStepping;
class Photo;
class PhotoTurns;
class SheetPictures;
class ShownGrid;
class ShownLibrary;

// The contact sheet's data source: one cell per visible entry of the shown sheet, with
// its label lines, its thumbnail and the buttons inside it. The controller stays the
// grid's delegate.
//
// Threads: main thread only.
class SheetDataSource : public QObject,
                        public GridDataSource,
                        public ShownCells,
                        public ThumbTrimming,
                        public ThumbArrivals,
                        public StackRatings,
                        public SentLiveRequests
{
    Q_OBJECT

public:
    // What the cells show and what their buttons reach, each through the part of its owner
    // they need; most of those are built after the data source, which they read.
    struct Neighbours
    {
        ShownLibrary &sheet;
        ShownGrid &grid;
        SheetPictures &pictures;
        // Told of the grid's selection changes and drags.
        GridDelegate &delegate;
        BuiltLater<GridContextMenu> menu;
        BuiltLater<LoupeStepping> stepping;
        BuiltLater<CellSelection> cells;
        BuiltLater<PhotoTurns> turns;
        BuiltLater<InfoShowing> info;
    };
    explicit SheetDataSource(const Neighbours &neighbours);

    // Answers `grid` (the controller's contact sheet, set through MainController::setGrid).
    void setGrid(GridView *grid);

    int numberOfItems() const override;
    void fillCell(int item, PMCellView &cell) override;
    // A miss asks the pipeline for the thumbnail; its arrival repaints the cell.
    QPixmap thumbnail(int item) override;
    // The pipeline's copy fitted to the grid's picture box, turned into a pixmap once per
    // copy rather than on every paint.
    QPixmap fittedThumbnail(int item, QSize pixels, qreal ratio) override;

    // The label lines under the photo with this index, one per template of
    // "thumbnailLabels".
    QStringList labelLines(int index);
    // The photo's IPTC values for its labels, read again only when the file holding its
    // metadata changed since the last read.
    QMap<QString, QString> labelIPTC(const Photo &photo);
    // Cancels the thumbnail loads of cells that left the view; called when the grid
    // scrolls.
    void dropThumbsOutOfView() override;

    // The highest rating among a stack's members other than the one on show.
    int insideRating(int position) const override;
    // The distinct classes of a stack's other members, without none and the shown
    // photo's own, ascending.
    QList<int> insideColors(int position) const;

    // The pipeline's delivery of a thumbnail: the cells showing its photo repaint.
    void thumbReady(const QString &file) override;
    // The grid's picture box changed: the pipeline fits thumbnails to it from now on.
    void fitThumbsTo(QSize box);
    // The shown photo of each selected cell, in cell order.
    QList<int> shownPhotosOfSelection() const override;

    // Standardised paths of the photos sent as live requests.
    QSet<QString> &sentToLiveRequests() override { return m_sentToLiveRequests; }
    // Forgets the pixmaps made of the pipeline's pictures: another sheet shows.
    void forgetPictures();

private:
    // The photo shown in cell `item`; read where it is kept, without the copy of the
    // whole visible list that Library::visible() makes, once per cell and paint.
    const Photo &shownPhoto(int item) const;
    // Cell callbacks.
    QList<int> cellTargets(int index, bool option) const;
    void cellRotate(int index, bool clockwise);
    void cellInfo(int item, int index);

    Neighbours m_neighbours;
    // The pipeline's thumbnails and its copies fitted to the grid's picture box, by photo
    // path, each turned into a pixmap once.
    ImagePixmaps m_thumbPixmaps;
    ImagePixmaps m_fittedPixmaps;
    // Where each photo's thumbnail shows, for its arrival.
    PhotoCells m_photoCells;
    QSet<QString> m_sentToLiveRequests;

    // Label lines: a photo's IPTC values with the modification time of the file they were
    // read from (none when it could not be read), by photo path. Entries are replaced,
    // never removed.
    struct LabelIPTC
    {
        std::optional<QDateTime> stamp;
        QMap<QString, QString> values;
    };
    QHash<QString, LabelIPTC> m_labelIPTCCache;
};
