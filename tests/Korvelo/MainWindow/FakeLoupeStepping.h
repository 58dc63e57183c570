#pragma once

#include "Korvelo/MainWindow/Seams/Loupe/LoupeStepping.h"

#include <QString>

// The loupe's moves for the tests of a role on its own: each is only noted.
class FakeLoupeStepping : public LoupeStepping
{
public:
    void showLoupe(int position) override { note(QStringLiteral("showLoupe %1").arg(position)); }
    void step(int delta) override { note(QStringLiteral("step %1").arg(delta)); }
    void jumpInPreview(int position) override { note(QStringLiteral("jumpInPreview %1").arg(position)); }
    void selectInStack(int member) override { note(QStringLiteral("selectInStack %1").arg(member)); }
    void leaveZoom() override { note("leaveZoom"); }
    void rebuildStrip() override { note("rebuildStrip"); }
    void setPreviewLayout(PreviewLayout layout) override { note(QStringLiteral("layout %1").arg(int(layout))); }
    void previewSelect() override { note("previewSelect"); }
    void previewDeselect() override { note("previewDeselect"); }
    void refreshToolReasons() override {}

    // Takes each call noted, as the words the tests expect.
    virtual void note(const QString &call) = 0;
};
