#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <optional>

class CullSheet;
class LoupeRefresh;
class QKeyEvent;
class ReferencePicture;
class SheetPictures;
class ShownCells;
class ZoomedPicture;

// The in-sheet magnifier, which shows a pressed thumbnail's photo at one image pixel per
// screen pixel, and the switch between photos as shot and their Lightroom edits.
//
// Threads: main thread only.
class SheetMagnifier : public QObject
{
public:
    // What the magnifier and the edits switch reach, each through the part of its owner
    // they need.
    struct Neighbours
    {
        CullSheet &sheet;
        ShownCells &cells;
        SheetPictures &pictures;
        ZoomedPicture &zoomed;
        ReferencePicture &reference;
        LoupeRefresh &refresh;
    };
    explicit SheetMagnifier(const Neighbours &neighbours);

    // Connects the grid's loupe press and the sheet toolbar's edits toggle; once, at creation.
    void wireMagnifier();
    // The grid's loupe press on a cell: the magnifier, a lens over the sheet centred on the
    // pressed spot, shows the stack's top photo at one image pixel per screen pixel around
    // `fraction`, from the preview at hand (stretched to the photo's size) until the full
    // image has loaded.
    void sheetLoupeBegin(int position, QPointF fraction);
    // The file the magnifier shows while the loupe press lasts.
    const std::optional<QString> &sheetLoupeURL() const { return m_sheetLoupeURL; }
    // Shows photos with their Lightroom edits or as shot, stored as "showLightroomEdits",
    // and reloads every picture on show (a zoom keeps its centre).
    void setShowEdits(bool on);
    // The side panel's checkbox, and the sheet toolbar's toggle.
    void showEditsToggled();
    void toggleShowEdits();

    // "showLightroomEdits": true unless a Boolean false is stored.
    static bool showEditsOn();

private:
    // Lays the lens over the sheet around the pressed spot of the cell at `position`.
    void placeLens(int position, QPointF fraction);
    void loadSheetLoupeFull(const QString &url);
    // Alt+Ctrl+E during a loupe press switches the edits display.
    void sheetLoupeKey(const QKeyEvent &event);

    CullSheet &m_sheet;
    ShownCells &m_cells;
    SheetPictures &m_pictures;
    ZoomedPicture &m_zoomed;
    ReferencePicture &m_reference;
    LoupeRefresh &m_refresh;
    std::optional<QString> m_sheetLoupeURL;
};
