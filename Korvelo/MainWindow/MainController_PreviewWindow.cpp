// The preview window, made on first use, and the wiring of its pane and side panel to the
// commands that answer them.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/Loupe/PanoViewer.h"
#include "Korvelo/MainWindow/CropTool.h"
#include "Korvelo/MainWindow/LoupeClipping.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "Korvelo/MainWindow/SheetMagnifier.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/Selects/SelectsHost.h"

#include <QPushButton>

// Makes the window and all its wiring on the first call and returns the same one afterwards, so
// calling this merely to look something up also creates the window.
PreviewWindow *MainController::preview()
{
    if (!m_preview) {
        // Must be set before the wiring: wirePreview() dereferences m_preview, and a call to
        // preview() from inside the wiring then finds the window instead of starting a second one.
        m_preview = std::make_unique<PreviewWindow>();
        wirePreview();
        previewWiring().wireLoupe();
        reference().wireReference();
        // A layout change may give the reference pane a photo to show.
        previewWiring().onLayoutChanged = [self = QPointer(this)] {
            if (self)
                self->reference().referenceLayoutChanged();
        };
        loupeClipping().wireClipping();
        // A preview first opened during a review offers its end too.
        m_preview->toolbar()->allReviewed()->setVisible(selectsHost().reviewSaved().has_value());
    }
    return m_preview.get();
}

// The callbacks hold the controller through a QPointer, which turns null when it is destroyed, so
// a late signal from the pane or panel does nothing. Runs only from preview(), once m_preview is
// set.
void MainController::wirePreview()
{
    QPointer<MainController> self(this);
    // Each call makes a new viewer. It uses nothing of the controller, so it needs no guard.
    m_preview->pane()->makePano360 = [] { return new PanoViewer; };
    m_preview->pane()->onCropChanged = [self](QRectF rect, double angle) {
        if (self)
            self->cropTool().cropChanged(rect, angle);
    };
    using Action = PreviewSidePanel::Action;
    m_preview->side()->onAction = [self](Action action) {
        if (!self)
            return;
        // There is no default case, so a compiler that checks switches over enums can point out an
        // Action added without an answer here. An unhandled one would be ignored silently.
        switch (action) {
        case Action::SmartZoomToggled: self->loupeTools().smartZoomToggled(); break;
        case Action::CropToolToggled: self->cropTool().cropToolToggled(); break;
        case Action::CropShapeChanged: self->cropTool().cropShapeChanged(); break;
        case Action::CropClear: self->cropTool().cropClear(); break;
        case Action::CropCopy: self->cropTool().cropCopy(); break;
        case Action::CropPaste: self->cropTool().cropPaste(); break;
        case Action::CropShieldToggled: self->cropTool().cropShieldToggled(); break;
        case Action::StraightenSlid: self->cropTool().straightenSlid(); break;
        case Action::StraightenTyped: self->cropTool().straightenTyped(); break;
        case Action::ClippingChanged: self->loupeClipping().clippingChanged(); break;
        case Action::ZoomModeChanged: self->loupeTools().zoomModeChanged(); break;
        case Action::ZoomSliderMoved: self->loupeTools().zoomSliderMoved(); break;
        case Action::LockToggled: self->loupeTools().lockToggled(); break;
        // This one goes to the sheet's magnifier, not to the loupe tools, although the switch sits
        // in the preview's panel.
        case Action::ShowEditsToggled: self->sheetMagnifier().showEditsToggled(); break;
        }
    };
}
