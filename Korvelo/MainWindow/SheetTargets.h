#pragma once

#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/Seams/Sheet/CellSelection.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetProject.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class CullSheet;
class KeyTargets;
class Library;
class MessageWindows;
class Photo;
class StatusSaying;
class UserMessages;

// Which photos of the shown sheet a command acts on and the Select menu's changes of the
// grid selection (SheetTargets.cpp); the variable contexts of the sheet's photos that
// templates are expanded against (SheetTargets_Contexts.cpp). A cell is one visible group
// of the sheet; its first member is the photo it shows.
//
// Threads: main thread only.
class SheetTargets : public CommandTargets, public SheetProject, public CellSelection
{
public:
    // What the targets and the Select menu reach, each through the part of its owner they
    // need; the status line is built after them, as it reads them.
    struct Neighbours
    {
        CullSheet &sheet;
        KeyTargets &keys;
        MessageWindows &windows;
        UserMessages &messages;
        BuiltLater<StatusSaying> status;
    };
    explicit SheetTargets(const Neighbours &neighbours);

    // The photo indices of every member of the selected cells.
    QList<int> selectedPhotos() const override;
    // The photo indices a sheet action applies to: the shown photo of each selected cell
    // while stacks show, else every member.
    QList<int> actionPhotos() const override;
    // The photo indices an operation acts on: the current photo in the loupe, else the
    // action photos in visible order.
    QList<int> opPhotos() const override;

    // The sheet shows stacks now: stacked, and the filter doesn't narrow or stacks stay
    // while filtering.
    bool isStacked() const override;
    // The known project (its folder listed under "projects") that holds the sheet.
    std::optional<Project> projectHere() const override;

    // Makes `cells` the grid's selection; the status line follows.
    void selectCells(const QSet<int> &cells) override;
    // The Select menu. Select All and Select Others do nothing while previewKey();
    // Select Others, Select Tagged and selectWhere leave the loupe for the grid.
    void selectAll();
    void selectOthers();
    void selectTagged();
    // The cells whose shown photo passes `test`; beeps and says `none` ("No photos are
    // rotated") when none does, as Select Tagged and Select Transferred do.
    void selectWhere(const std::function<bool(const Photo &)> &test, const QString &none);
    // The cells holding a photo listed under "transferredPaths"; the loupe stays.
    void selectTransferred();
    // Lists the photo file `path` under "transferredPaths" (once).
    static void markTransferred(const QString &path);
    // Forgets the transferred marks of the operation photos, or of the whole sheet when
    // none is chosen.
    void clearTransferred();
    // The tests of Select by Rating (tag 6 "Any Rating", 0 "Unrated", 1 to 5) and Select
    // by Color Class (tag 9 "Any Color Class", 0 "No Color Class", 1 to 8), Select
    // Rotated and Select Cropped.
    static std::function<bool(const Photo &)> ratingTest(int tag);
    static std::function<bool(const Photo &)> classTest(int tag);
    // What those say when no photo passes: "No photos are rated 5 stars", "No photos have
    // a color class".
    static QString noneRated(int tag);
    static QString noneInClass(int tag);
    static bool isRotated(const Photo &photo);
    static bool isCropped(const Photo &photo);

    // The contexts that template variables of renames, copies, exports, sharing and mail
    // are expanded against, one per position of the shown sheet, in order: the photo's
    // facts (read now when the background read has not brought them yet), its cull
    // values, its IPTC values once every queued write has reached its files, and its
    // place in the batch (index from 1, total). Blocks on the sheet's write queue; a
    // sheet must be shown unless `positions` is empty.
    QList<Variables::Context> contexts(const QList<int> &positions) const override;
    // The same for any sheet's Library.
    static QList<Variables::Context> contexts(Library &library, const QList<int> &positions);
    // The variable context of one photo of `library` on its own (index 1 of 1), with the
    // values its files hold now: callers that need the queued writes in wait for them.
    static Variables::Context photoContext(Library &library, int photo);

    // The operation photos, or none after the "No photos selected" alert.
    std::optional<QList<int>> needPhotos(const QString &verb) override;

    // A custom sort's reader of photo contexts, bound to `library` (weakly).
    static std::function<Variables::Context(int photo)> contextFor(const std::shared_ptr<Library> &library);

private:
    // The cells of the shown sheet whose shown photo passes `test`.
    QSet<int> cellsShowing(const std::function<bool(const Photo &)> &test) const;
    // Where the Select commands that look for photos end.
    void selectFound(const QSet<int> &cells, const QString &none);
    Neighbours m_neighbours;
};
