#pragma once

#include <QList>
#include <QMultiHash>
#include <QString>

#include <optional>

class Library;

// The cells of a sheet by the path of the photo each one shows, so that a thumbnail's
// arrival finds its cell at once instead of walking every group of the sheet (50,000 of
// them on a big one) on the main thread. Made again on the first look-up after the sheet's
// groups were replaced, or another sheet took its place: their revision tells both.
//
// Thread: main thread only.
class PhotoCells
{
public:
    // The cells showing the photo of `file` in `sheet` as it stands now, ascending.
    QList<int> cellsOf(const Library &sheet, const QString &file);

private:
    std::optional<quint64> m_revision;
    QMultiHash<QString, int> m_cells;
};
