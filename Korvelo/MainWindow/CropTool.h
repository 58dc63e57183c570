#pragma once

#include "Korvelo/MainWindow/Seams/Window/BuiltLater.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropControl.h"
#include "Korvelo/MainWindow/Seams/Loupe/CropOverlay.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownOrientations.h"
#include "KorveloCore/Photos/Crop.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

class CellSelection;
class ClippingControl;
class CullSheet;
class Orientation;
class UserMessages;
class ZoomedPicture;

// The loupe's crop tool: drawing a crop to a shape, turning it between portrait and
// landscape, straightening, putting it back, and copying a crop to other photos. Crops
// are handed to and from the loupe as rectangles over the picture as shown.
//
// Threads: main thread only.
class CropTool : public CropControl, public ShownOrientations, public CropOverlay
{
public:
    // Asks for a custom shape's width and height; none when cancelled. Tests answer it.
    std::function<std::optional<std::pair<QString, QString>>()> askCustomShape;
    // What the crop tool reaches, each through the part of its owner it needs; the loupe's
    // zoom and clipping are built after it, as they reach it too.
    struct Neighbours
    {
        CullSheet &sheet;
        CellSelection &cells;
        UserMessages &messages;
        BuiltLater<ZoomedPicture> zoom;
        BuiltLater<ClippingControl> clipping;
    };
    explicit CropTool(const Neighbours &neighbours);

    // Crop tool keys: Return and Enter apply, Esc puts the crop back, X turns it.
    bool cropKey(int key, const QString &text) override;
    void cropToolToggled();
    void turnCropTool(bool on) override;
    void toggleCropPreview() override;
    void cropShapeChanged();
    void cropShapeChangedQuietly();
    void cropShieldToggled();
    void straightenSlid();
    void straightenTyped();
    void cropClear();
    void cropCopy();
    void cropPaste();
    std::optional<double> currentCropAspect();
    void addCustomCropShape();
    void fitCropToShape() override;
    void straighten(double angle, bool save);
    void refreshCropAndClipping() override;
    // Stores a crop shown over the current photo; the whole picture unturned clears it.
    void cropChanged(const QRectF &rect, double angle);
    QSizeF cropPictureSize(int photo);
    Orientation shownOrientation(int photo) override;
    QList<int> opPhotosForCrop() const;
    const std::optional<Crop> &copiedCrop() const { return m_copiedCrop; }
    std::optional<double> cropAspectOverride() const { return m_cropAspectOverride; }
    // Reads a typed number: "," as ".", white space trimmed; only finite numbers.
    static std::optional<double> typedNumber(QString text);

private:
    struct ShownCrop
    {
        QRectF rect;
        double angle = 0;
    };
    void cropShapeChosen();
    ShownCrop shownCrop(int photo);
    void turnCropQuarter();
    // Paste greys, saying why, until a crop is copied.
    void markCropPaste();

    Neighbours m_neighbours;
    std::optional<Crop> m_copiedCrop;
    std::optional<ShownCrop> m_straightenBase;
    std::optional<std::pair<QString, std::optional<Crop>>> m_cropSessionStart;
    std::optional<double> m_cropAspectOverride;
    QHash<QString, qint64> m_fileOrientations; // EXIF orientation numbers read from files
};
