#pragma once

#include <QObject>

// Keeps each of the program's windows inside its screen's available area once the window
// manager has framed it. A window is sized before it first shows, when its title bar and
// borders can only be guessed from the program's windows already framed (and the first
// window has none to go by): one sized to the whole free area would open with its foot
// past the panel, or its top under the title bar. As each window's frame first arrives it
// is fitted again, frame included (WindowPlacement::fitToScreen); after that the user
// moves and sizes it as they like. Full-screen and maximised windows are the window
// manager's to place.
//
// Main thread only.
class FrameKeeper : public QObject
{
public:
    // Watches every window of the application from now on; once is enough.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
