// The preview window, made on first use, and the wiring of its pane and side panel to the
// commands that answer them.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

PreviewWindow *MainController::preview()
{
    if (!m_preview) {
        m_preview = std::make_unique<PreviewWindow>();
        wirePreview();
        wireLoupe();
        wireReference();
        wireClipping();
    }
    return m_preview.get();
}

void MainController::wirePreview()
{
    QPointer<MainController> self(this);
    m_preview->pane()->onCropChanged = [self](QRectF rect, double angle) {
        if (self)
            self->cropChanged(rect, angle);
    };
    using Action = PreviewSidePanel::Action;
    m_preview->side()->onAction = [self](Action action) {
        if (!self)
            return;
        switch (action) {
        case Action::SmartZoomToggled: self->smartZoomToggled(); break;
        case Action::CropToolToggled: self->cropToolToggled(); break;
        case Action::CropShapeChanged: self->cropShapeChanged(); break;
        case Action::CropClear: self->cropClear(); break;
        case Action::CropCopy: self->cropCopy(); break;
        case Action::CropPaste: self->cropPaste(); break;
        case Action::CropShieldToggled: self->cropShieldToggled(); break;
        case Action::StraightenSlid: self->straightenSlid(); break;
        case Action::StraightenTyped: self->straightenTyped(); break;
        case Action::ClippingChanged: self->clippingChanged(); break;
        case Action::ZoomModeChanged: self->zoomModeChanged(); break;
        case Action::ZoomSliderMoved: self->zoomSliderMoved(); break;
        case Action::LockToggled: self->lockToggled(); break;
        case Action::ShowEditsToggled: self->showEditsToggled(); break;
        }
    };
}
