#pragma once

#include <QList>

#include <memory>

class Library;
class QMainWindow;
class QWidget;
struct TaskRow;

// The main window as the menu commands reach it: the sheet it shows, the windows their
// sheets and dialogs open on, the navigator's task rows, and whether a self-test drives
// it. The window lives as long as the rest of the controller, so work that comes back
// late checks a guarded pointer to window() before it reaches any neighbour.
class CommandWindow
{
public:
    virtual ~CommandWindow() = default;

    // The shown sheet's library, or none while no sheet is shown.
    virtual const std::shared_ptr<Library> &library() const = 0;
    virtual QMainWindow *window() const = 0;
    // The window the keys address: the preview window while they drive the loupe, else
    // the main window.
    virtual QWidget *keyWindow() = 0;
    // A run's own row among the navigator's task rows, by its key (Sidebar::showTask).
    virtual void showTask(const TaskRow &row) = 0;
    virtual void endTask(const QString &key) = 0;
    // A self-test run asks nothing: questions take their first answer and what would be
    // an alert goes to the log.
    virtual bool selfTestRun() const = 0;
};
