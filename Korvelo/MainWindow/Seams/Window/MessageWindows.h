#pragma once

class PreviewWindow;
class QMainWindow;

// The windows the main window's messages show over: the main window, which alerts are
// modal to, and the preview window once made, where a banner flashes too; and whether a
// self-test drives them, when errors go to the log instead.
class MessageWindows
{
public:
    virtual ~MessageWindows() = default;

    virtual QMainWindow *window() const = 0;
    virtual PreviewWindow *previewIfMade() const = 0;
    virtual bool selfTestRun() const = 0;
};
