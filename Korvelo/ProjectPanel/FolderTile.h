#pragma once

#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include <QColor>
#include <QRectF>

class ImagePixmaps;
class QPainter;

// The tile of one RAW folder (a day or a wedding) in the project panel: a strip of up to
// three thumbnails over the folder's title and its detail line ("Sun 15 Jun · 212
// photos"). A folder found empty is drawn dimmed; a hovered tile is outlined in the accent
// colour and lifted by a deeper shadow.
//
// Thread: main thread only.
namespace FolderTile {

using Folder = ProjectPanelModel::Folder;

inline constexpr qreal narrowest = 170;
inline constexpr qreal widest = 240;
inline constexpr qreal stripHeight = 82;

// "Counting…" while uncounted, "No photos yet" for none, else "1 photo", "1,204 photos".
QString countText(const std::optional<qint64> &count);
// The subtitle, " · " and the count text; the count text alone without a subtitle.
QString detail(const Folder &folder);

// The tile's height, strip and text block together.
qreal height();

void paint(QPainter &painter, const QRectF &rect, const Folder &folder, bool hover, const QColor &accent,
           ImagePixmaps &pixmaps);

} // namespace FolderTile
