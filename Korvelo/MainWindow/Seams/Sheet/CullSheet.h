#pragma once

#include "Korvelo/MainWindow/Seams/Window/MainWindowViews.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPlace.h"

#include <memory>
#include <optional>

class GridView;
class Library;
class PreviewWindow;

// The shown sheet as the culling keys see it: its library, its grid, where the user is in
// it, the preview window whose pane is the loupe, and the way back to the grid. The main
// window's controller answers for it.
class CullSheet
{
public:
    virtual ~CullSheet() = default;

    // The shown sheet's library, or none while no sheet is shown.
    virtual const std::shared_ptr<Library> &library() const = 0;
    // The contact sheet, or none.
    virtual GridView *grid() const = 0;
    virtual const MainWindowViews &views() const = 0;
    // Where the user is, and the photo there by index into the sheet's photos.
    virtual const SheetPlace &place() const = 0;
    virtual SheetPlace &place() = 0;
    virtual std::optional<int> currentPhotoIndex() const = 0;
    // The preview window, made on first use; or only if made.
    virtual PreviewWindow *preview() = 0;
    virtual PreviewWindow *previewIfMade() const = 0;
    // Back from the loupe to the contact sheet.
    virtual void showGrid() = 0;
};
