#pragma once

#include "Korvelo/MainWindow/Seams/Sheet/PhotoTurns.h"
#include "Korvelo/MainWindow/Seams/Loupe/PreviewRotation.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class CommandTargets;
class CullSheet;
class LoupeRefresh;
class LoupeStepping;
class Orientation;
class QUndoStack;
class SheetPictures;

// Turning and mirroring photos: only their orientation is rewritten, one undo step per
// command. A QObject so that the undo steps, which outlive it on the process's one undo
// stack, can tell it is gone.
//
// Threads: main thread only.
class PhotoRotation : public QObject, public PhotoTurns, public PreviewRotation
{
    Q_OBJECT

public:
    // What the turns reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetPictures &pictures;
        CommandTargets &targets;
        LoupeStepping &stepping;
        LoupeRefresh &refresh;
        // The one undo stack of the process.
        QUndoStack &undo;
    };
    explicit PhotoRotation(const Neighbours &neighbours);

    // Turns each photo from its orientation to transform(orientation), as one undo step
    // "Rotate"; beeps without a sheet or photos.
    void rotate(const QList<int> &indexes, const std::function<Orientation(Orientation)> &transform) override;
    void rotateSelection(bool clockwise);
    void mirrorSelection(bool horizontal);
    void previewRotateCW() override { rotateSelection(true); }
    void previewRotateCCW() override { rotateSelection(false); }

private:
    // Called by the library for each photo turned.
    void rotated(int index, std::optional<qint64> exif);

    CullSheet &m_sheet;
    SheetPictures &m_pictures;
    CommandTargets &m_targets;
    LoupeStepping &m_stepping;
    LoupeRefresh &m_refresh;
    QUndoStack &m_undo;
};
