#pragma once

class QMainWindow;

// The main window, the parent its questions and dialogs open over. The controller builds
// it after its roles, so it is asked for when needed rather than kept.
class ParentWindow
{
public:
    virtual ~ParentWindow() = default;

    virtual QMainWindow *window() const = 0;
};
