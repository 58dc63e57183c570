#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/SheetFollowing.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>

class ClippingControl;
class CropControl;
class CullPositions;
class CullSheet;
class DropSelectionHolder;
class InfoShowing;
class LaterAlerts;
class LoupeStepping;
class LoupeZoomControl;
class Photo;
class PhotoEditing;
class QKeyEvent;
class QWidget;
class ReferenceControl;
class ShownCells;
class StatusLine;

// The culling keyboard and the culling commands: the keys that rate, class and tag, move
// through the sheet and the stacks, zoom and drive the preview window; the question before
// a key changes every photo showing; the loupe stepping on after a change; and the current
// position following the user's selection in the grid. Its topics live in CullKeys.cpp
// (the keyboard), CullKeys_Commands.cpp, CullKeys_Selection.cpp and CullKeys_Stack.cpp.
// It reaches the shown sheet and the roles it drives through the narrow interfaces it is
// given, so that it can be tried on its own.
//
// Threads: main thread only.
class CullKeys : public QObject, public SheetFollowing
{
    Q_OBJECT

public:
    // When the culling keyboard last used a key; stamped by the key monitor.
    QDateTime lastKeyActivity;
    // Set only by the built-in self-tests: every call counts as made from a key, and the
    // whole-sheet question takes the change over without asking or acting.
    static inline bool pretendKeyForTest = false;
    // What the keys drive, each through the part of its owner the keys need.
    struct Neighbours
    {
        CullSheet &sheet;
        ShownCells &cells;
        LoupeStepping &stepping;
        LoupeZoomControl &zoom;
        CropControl &crop;
        ReferenceControl &reference;
        ClippingControl &clipping;
        InfoShowing &info;
        PhotoEditing &editing;
        LaterAlerts &alerts;
        DropSelectionHolder &dropSelection;
        CullPositions &pace;
        StatusLine &status;
    };
    explicit CullKeys(const Neighbours &neighbours);

    // The culling keyboard: a key pressed in `window` (the main window, the preview window,
    // or none). True when it used the key, which then goes no further; false leaves it to
    // the window and the menus. Keys with Ctrl, Alt or Meta (but the loupe's Ctrl zoom
    // keys), keys typed into a text field and keys without a sheet are never used.
    bool handleKey(const QKeyEvent &event, const QWidget *window);
    // A key came up. Z's release zooms back out after Z was pressed on a zoomed picture.
    void keyReleased(const QKeyEvent &event);
    // The modifier keys changed: letting Shift go fits a freed crop back to its shape.
    void cropModifiersChanged(Qt::KeyboardModifiers modifiers);
    // Whether the Z key is down, from its own presses and releases (repeats ignored).
    bool zHeld() const { return m_zHeld; }

    // Whether keyboard commands address the loupe's photo: loupe mode with the preview
    // window active, or no window active.
    bool previewKey() const;

    // The user's selection changes in the grid: the current position follows the highest
    // newly selected cell (and the loupe with it), and the status is refreshed.
    void didSelectItems(const QSet<int> &items);
    void didDeselectItems(const QSet<int> &items);
    // Makes visible position `position` the current one; the loupe shows it, from the
    // first member of its stack.
    void previewFollowSheet(int position) override;
    // The left and right arrow keys in the grid (see GridView::stepSelection()).
    void stepSheetSelection(int delta, bool extend);

    // The photos a rating, colour-class or tag command acts on: the loupe's photo when
    // keys address it, else the shown photo of each selected cell, in cell order.
    QList<int> targets() const;
    // The culling commands. `fromKey` says the command came from a key, the only way it
    // asks before changing every photo showing; menus and clicks never ask. A tag of none
    // tags, unless every target is tagged already.
    void setRating(int rating, bool fromKey);
    void setColorClass(int colorClass, bool fromKey);
    void setTag(std::optional<bool> tag, bool fromKey);
    // Moves the loupe `delta` frames within the current stack; beeps past either end.
    void cycle(int delta);

private:
    // The kinds of culling change after which the loupe may step on, each with its
    // Boolean setting "advanceWhen." followed by the kind's word (off when unset).
    enum class Change { tag, colorClass, rating };
    static QString advanceSetting(Change change);

    // Changes the targets at once, or once the user agreed to change every photo showing;
    // `what` begins the question.
    void cullTargets(const QString &what, const std::function<void(Photo &)> &change, Change kind, bool fromKey);
    // Changes the photos of the shown sheet, then advances when wanted.
    void cull(const QList<int> &photos, const std::function<void(Photo &)> &change, Change kind);
    // Asks "<what> all <n> photos?" before a key changes every photo showing, and runs
    // `then` once the user agrees. True when it took the change over (asked); false when
    // the caller should change the photos at once: in the loupe addressed by keys, for
    // one target or none, without a sheet, for a change not made from a key, or when not
    // every photo showing is selected.
    bool wholeSheetByKey(const QList<int> &targets, const QString &what, const std::function<void()> &then,
                         bool fromKey);
    // Steps the loupe to the next photo after a change of this kind, when its setting is
    // on and the change was made in the preview window (or with no window active).
    void advanceIfWanted(Change change);

    // The key stages of the culling keyboard, each true when it used the key.
    bool loupeZoomKey(const QKeyEvent &event);
    bool loupeCropAndZoomKey(const QKeyEvent &event);
    bool loupeKeyCodeKey(const QKeyEvent &event);
    bool loupeLetterKey(const QKeyEvent &event);
    bool gridKey(const QKeyEvent &event, const QWidget *window);
    bool generalKey(const QKeyEvent &event, bool inLoupe);
    // Z in the loupe: zooms in, or out when the picture is zoomed.
    void toggleZoomByKey();
    void openLoupeAtSelection();
    void flipLoupeCursor();

    CullSheet &m_sheet;
    ShownCells &m_cells;
    LoupeStepping &m_stepping;
    LoupeZoomControl &m_zoom;
    CropControl &m_crop;
    ReferenceControl &m_reference;
    ClippingControl &m_clipping;
    InfoShowing &m_info;
    PhotoEditing &m_editing;
    LaterAlerts &m_alerts;
    DropSelectionHolder &m_dropSelection;
    CullPositions &m_pace;
    StatusLine &m_status;
    bool m_zHeld = false;
};
