/*
 * Builds the drop window on the first show() and returns that same one afterwards; shared() and
 * dropper() never build it, so callers must expect null before then.
 */
#include "Korvelo/SpaceSaver/SpaceSaverDropperPanel.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/SpaceSaver/SpaceSaverDropper.h"

namespace SpaceSaverDropperPanel {

namespace {

const QSize windowSize(600, 560);

HostedWindow *theWindow = nullptr;

} // namespace

void show(const std::function<void()> &changedOriginals)
{
    if (!theWindow) {
        theWindow = new HostedWindow(QStringLiteral("Space Saver"), windowSize, frameKey,
                                     new SpaceSaverDropper(changedOriginals),
                                     Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // Dropped on, not resized.
        theWindow->setFixedSize(windowSize);
    }
    theWindow->showWindow();
}

HostedWindow *shared()
{
    return theWindow;
}

SpaceSaverDropper *dropper()
{
    // The cast holds because show() gives the window a SpaceSaverDropper as its content and
    // nothing else here does.
    return theWindow ? static_cast<SpaceSaverDropper *>(theWindow->view()) : nullptr;
}

} // namespace SpaceSaverDropperPanel
