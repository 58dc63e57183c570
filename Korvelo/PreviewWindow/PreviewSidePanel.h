#pragma once

#include "Korvelo/PreviewWindow/CropShapeKind.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ClickToEditField;
class FaceStripView;
class HistogramView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class SegmentedControl;

// The column at the right of the preview window: six folding sections ("Info", "Crop",
// "Zoom", "Histogram", "Highlights & Shadows", "Faces"), each folded state kept in the
// settings. The panel keeps the list of info views and switches between them, keeps the
// menu of crop shapes and shows a zoom amount; everything else is the controller's, told
// through onAction and reading the public controls.
//
// Thread: main thread only.
class PreviewSidePanel : public QWidget
{
    Q_OBJECT

public:
    // What the user did with a control whose meaning belongs to the controller.
    enum class Action {
        ZoomModeChanged,
        ZoomSliderMoved,
        LockToggled, // lockScrolling, keepZoom or followFace
        SmartZoomToggled,
        ShowEditsToggled,
        CropToolToggled,
        CropShapeChanged,
        CropClear,
        CropCopy,
        CropPaste,
        CropShieldToggled,
        ClippingChanged,
        StraightenSlid,
        StraightenTyped,
    };

    struct Section
    {
        QString name;
        QPushButton *header;
        QWidget *content;
        std::function<int()> height; // the content's wanted height
    };

    // The crop shape menu's tags for its two commands.
    static constexpr int customShapeTag = -1;
    static constexpr int removeCustomShapesTag = -2;
    // The zoom amount at each slider position.
    static const QList<double> &zoomPresets();

    explicit PreviewSidePanel(QWidget *parent = nullptr);

    std::function<void(Action)> onAction;
    // The user chose another info view.
    std::function<void()> onInfoViewChanged;
    // A section folded or unfolded.
    std::function<void()> onFold;
    // "Make Views in Settings…": the application's Settings command.
    std::function<void()> onOpenSettings;

    // Rebuilds the info view chooser from the saved views and selects the active one.
    void reloadInfoViews();
    // The user chose the chooser's item titled `title`.
    void infoViewChosen(const QString &title);
    // Shows a zoom amount (1 = 100 %): the read-out always, the slider on a preset.
    void showAmount(double amount);

    // Rebuilds the crop shape menu and selects the shape titled `title`, else "Original".
    void rebuildCropShapes(const std::optional<QString> &title);
    std::optional<CropShapeKind> selectedShapeKind() const;
    // The kind of every shape item; an item's tag is its index here.
    const QList<CropShapeKind> &shapeKinds() const { return m_shapeKinds; }
    // The valid entries of "cropCustomShapes": two finite numbers above 0. An entry that
    // isn't is skipped, the others kept.
    static QList<QList<double>> customShapes();
    // Stores `shapes` (two sides each) as "cropCustomShapes". A stored value that held
    // something customShapes() skipped is first kept aside under a dated key.
    static void setCustomShapes(const QList<QList<double>> &shapes);
    // "5:7", or "3000 × 2216" once either side is 50 or more.
    static QString customTitle(const QList<double> &shape);

    // The straighten slider's angle in degrees (it moves in tenths).
    double straightenAngle() const;
    void setStraightenAngle(double degrees);

    // Folds or unfolds the section at `index`, storing the choice.
    void toggle(int index);
    // The height that shows every unfolded section whole; a shorter panel squeezes them, so
    // its holder scrolls instead.
    int wantedHeight() const;
    QSize minimumSizeHint() const override { return {0, wantedHeight()}; }
    const QList<Section> &sections() const { return m_sections; }

    QLabel *info() const { return m_info; }
    QComboBox *infoView() const { return m_infoView; }
    SegmentedControl *zoomMode() const { return m_zoomMode; }
    QSlider *zoomSlider() const { return m_zoomSlider; }
    QLabel *zoomValue() const { return m_zoomValue; }
    QCheckBox *lockScrolling() const { return m_lockScrolling; }
    QCheckBox *keepZoom() const { return m_keepZoom; }
    QCheckBox *followFace() const { return m_followFace; }
    QCheckBox *smartZoom() const { return m_smartZoom; }
    QCheckBox *showEdits() const { return m_showEdits; }
    HistogramView *histogram() const { return m_histogram; }
    QPushButton *cropTool() const { return m_cropTool; }
    QComboBox *cropShape() const { return m_cropShape; }
    QPushButton *cropClear() const { return m_cropClear; }
    QPushButton *cropCopy() const { return m_cropCopy; }
    QPushButton *cropPaste() const { return m_cropPaste; }
    QCheckBox *cropShow() const { return m_cropShow; }
    QSlider *straighten() const { return m_straighten; }
    ClickToEditField *straightenValue() const { return m_straightenValue; }
    SegmentedControl *clipping() const { return m_clipping; }
    FaceStripView *faces() const { return m_faces; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildInfo();
    void buildZoom();
    void buildCrop();
    void buildClipping();
    void addSection(const QString &name, QWidget *content, std::function<int()> height);
    QCheckBox *checkBox(const QString &title, QWidget *box, const QString &key, bool standard, Action action);
    void act(Action action);
    void applyLook();
    void layOut();
    void layOutInfo();
    void layOutZoom();
    void layOutCrop();
    void wantedHeightChanged();
    int facesHeight() const;
    void saveUnsavedTemplate();

    QLabel *m_info;
    QComboBox *m_infoView;
    QWidget *m_infoBox;
    SegmentedControl *m_zoomMode;
    QSlider *m_zoomSlider;
    QLabel *m_zoomValue;
    QCheckBox *m_lockScrolling = nullptr;
    QCheckBox *m_keepZoom = nullptr;
    QCheckBox *m_followFace = nullptr;
    QCheckBox *m_smartZoom = nullptr;
    QCheckBox *m_showEdits = nullptr;
    QWidget *m_zoomBox;
    HistogramView *m_histogram;
    QPushButton *m_cropTool;
    QComboBox *m_cropShape;
    QPushButton *m_cropClear;
    QPushButton *m_cropCopy;
    QPushButton *m_cropPaste;
    QCheckBox *m_cropShow = nullptr;
    QSlider *m_straighten;
    ClickToEditField *m_straightenValue;
    QLabel *m_straightenLabel;
    QWidget *m_cropBox;
    SegmentedControl *m_clipping;
    QWidget *m_clipBox;
    QList<CropShapeKind> m_shapeKinds;
    FaceStripView *m_faces;
    QList<Section> m_sections;
};
