#pragma once

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QString>

#include <memory>

// The shown sheet for the tests of a role on its own: a real sheet and place the test sets,
// the preview window made on first use, and the way back to the grid noted.
class FakeCullSheet : public CullSheet
{
public:
    std::shared_ptr<Library> shown;
    SheetPlace where;

    const std::shared_ptr<Library> &library() const override { return shown; }
    GridView *grid() const override { return nullptr; }
    const MainWindowViews &views() const override { return m_views; }
    const SheetPlace &place() const override { return where; }
    SheetPlace &place() override { return where; }
    std::optional<int> currentPhotoIndex() const override { return where.currentPhoto(); }
    PreviewWindow *preview() override
    {
        if (!m_preview)
            m_preview = std::make_unique<PreviewWindow>();
        return m_preview.get();
    }
    PreviewWindow *previewIfMade() const override { return m_preview.get(); }
    void showGrid() override { note("showGrid"); }

    // Takes each call noted, as the words the tests expect.
    virtual void note(const QString &call) = 0;

private:
    MainWindowViews m_views;
    std::unique_ptr<PreviewWindow> m_preview;
};
