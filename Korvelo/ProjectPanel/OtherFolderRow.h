#pragma once

#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include <QRectF>

class QPainter;

// A row of the project panel's "Also in this project" grid: a folder symbol and the
// folder's title on a faint rounded plate.
//
// Thread: main thread only.
namespace OtherFolderRow {

inline constexpr qreal narrowest = 220;
inline constexpr qreal widest = 360;

qreal height();
void paint(QPainter &painter, const QRectF &rect, const ProjectPanelModel::Folder &folder);

} // namespace OtherFolderRow
