#pragma once

#include "Korvelo/ContactSheet/Library/PhotoGroups.h"
#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/ContactSheet/Library/SortMethod.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Library;

// What a sheet shows of its Library's photos and in which order: the filter, the sort
// (custom sorts and the manual arrangement among them) and the visible groups they give.
// A part of its Library, which it reads as a sorting proxy reads its source model: the
// photos, their facts, face sizes, the key and the stacks.
//
// Threads: made, used and released on the main thread with its Library.
class LibraryOrder
{
public:
    // Must outlive the order; the Library holds it.
    explicit LibraryOrder(const Library &sheet);
    LibraryOrder(const LibraryOrder &) = delete;
    LibraryOrder &operator=(const LibraryOrder &) = delete;

    // The visible groups in display order; each is non-empty and its first index is the
    // photo the grid shows. Replaced only by refresh(), which every setter below that
    // changes what is shown calls.
    const PhotoGroups &groups() const { return m_groups; }
    // Changes whenever refresh() replaces groups(), and no two orders in the process ever
    // share one, so whoever indexes the groups can tell that its index still holds.
    quint64 revision() const { return m_revision; }
    // The first index of every visible group.
    QList<int> visible() const;
    // Recomputes groups() from the sheet's photos, facts and stacks as they are now.
    void refresh();

    const SheetFilter &filter() const { return m_filter; }
    // A filter that hides nothing also ends stacking while filtering.
    void setFilter(const SheetFilter &filter);
    bool stackWhileFiltering() const { return m_stackWhileFiltering; }
    void setStackWhileFiltering(bool on);
    SortMethod sort() const { return m_sort; }
    void setSort(SortMethod sort);
    // Whether the sort goes by a photo's capture or file time: new dates re-sort the
    // sheet only then.
    bool sortsByTime() const { return m_sort == SortMethod::captureTime || m_sort == SortMethod::modificationTime; }
    bool isReversed() const { return m_reverse; }
    void setReversed(bool reverse);
    // The custom sort (by name) used while sort() is custom.
    const std::optional<QString> &customName() const { return m_customName; }
    void setCustomName(std::optional<QString> name);
    // Gives a photo's variable context, in which the custom sort's key templates are
    // evaluated. Without it a custom sort falls back to capture order.
    using ContextFor = std::function<Variables::Context(int photo)>;
    void setContextFor(ContextFor contextFor);
    // Draws a new random order; the caller refreshes (by setting the sort).
    void reshuffle();
    // The random order of `earlier`, an order of the Library this sheet was derived from,
    // for the photos that stayed: `newIndexOf` maps their old photo indices to the new
    // ones. Photos that came in get their own draw, so the kept photos keep their order
    // among themselves. Nothing when `earlier` has not drawn yet.
    void keepShuffle(const LibraryOrder &earlier, const QHash<int, int> &newIndexOf);

    // The manual order (LibraryOrder_Arrange.cpp). Stores it (photo paths), saves it to
    // the sheet's arrangement file and refreshes when sorted by arrangement.
    void setArrangement(const QStringList &paths);
    // Moves the photos of `paths` in front of the photo shown at visible position
    // `position` (to the end when there is none). Dropping photos onto one of themselves
    // leaves the order as it is.
    void arrange(const QStringList &paths, int position);
    // Every photo's path: the shown ones in display order, then the hidden ones by time.
    QStringList currentOrder() const;

private:
    PhotoGroups filtered() const;
    bool sortByCustom();
    void sortByKeys();
    // Photo indices ranked by file name in the file manager's order, made once.
    const std::vector<int> &nameRanks();
    const QStringList &arrangementPaths();

    const Library &m_sheet;
    PhotoGroups m_groups;
    quint64 m_revision = 0; // none before the first refresh()
    SheetFilter m_filter;
    bool m_stackWhileFiltering = false;
    SortMethod m_sort;
    bool m_reverse = false;
    std::optional<QString> m_customName;
    ContextFor m_contextFor;
    // The random sort's key of each photo, by photo index; empty until first drawn.
    // Indexed rather than keyed by path: a sheet of 200,000 photos sorts without hashing
    // a path per photo. The photo list keeps its indices while the Library lives (a read's
    // result replaces it only in the same order), and a derived sheet takes the keys over
    // through keepShuffle().
    std::vector<double> m_shuffle;
    std::optional<QStringList> m_arrangementPaths; // read from the file on first use
    std::vector<int> m_nameRanks;
};
