#pragma once

#include "Korvelo/ContactSheet/Library/SheetFilter.h"
#include "Korvelo/Selects/ReviewCheck.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GridView;
class Library;
class QMainWindow;
class QWidget;
struct Alert;
struct TaskRow;

// What the Selects commands (Copy to Selects, its review, Send to Live-Requests) reach of
// the window they are started from: its sheet, where the user is, its messages and its
// review bar. The window lives as long as its host, so work that comes back late checks a
// guarded pointer to window() before it reaches the host.
//
// Thread: main thread only.
class SelectsHost
{
public:
    virtual ~SelectsHost() = default;

    // ---- The window and its sheet ----------------------------------------------------------
    virtual QMainWindow *window() const = 0;
    // The shown sheet's Library, or none while no sheet is shown, and its grid.
    virtual const std::shared_ptr<Library> &library() const = 0;
    virtual GridView *grid() const = 0;
    // The preview window, made on first use, and whether the keys address it rather than
    // the sheet.
    virtual QWidget *preview() = 0;
    virtual bool keysOnPreview() const = 0;
    // The photos a command acts on, by index into the sheet's photos: the chosen ones or
    // else all, and the operation photos.
    virtual QList<int> actionPhotos() const = 0;
    virtual QList<int> opPhotos() const = 0;
    // The paths of the photos sent to live requests, which the sheet marks.
    virtual QSet<QString> &sentToLiveRequests() = 0;
    virtual void changeFilter(const std::function<void(SheetFilter &)> &change) = 0;

    // ---- Where the user is -----------------------------------------------------------------
    virtual bool inLoupe() const = 0;
    // Back from the loupe to the contact sheet.
    virtual void showGrid() = 0;
    // Selects the grid cell at `position`, scrolls to it and enters its group.
    virtual void goToCell(int position) = 0;
    virtual void jumpInPreview(int position) = 0;
    // Where culling stopped before a jump away, and the way back to it (the position).
    virtual std::optional<int> jumpedFrom() const = 0;
    virtual std::optional<int> returnFromJump() = 0;

    // ---- What the window tells ---------------------------------------------------------------
    virtual void updateStatus() = 0;
    // The alert's button index.
    virtual int runAlert(const Alert &alert) = 0;
    virtual void showBanner(const QString &message, bool good, bool info) = 0;
    // A run's own row among the navigator's task rows, by its key (Sidebar::showTask).
    virtual void showTask(const TaskRow &row) = 0;
    virtual void endTask(const QString &key) = 0;
    virtual void refreshBackupStatus() = 0;
    // The review bar over the sheet, with `text`, and the preview window's "All Reviewed".
    virtual void showReviewBar(bool shown, const QString &text) = 0;

    // ---- A running review ------------------------------------------------------------------
    // The filter the review narrowed away from, restored when it ends; none while no review
    // runs. A review starts by setting it and ends by clearing it.
    virtual const std::optional<SheetFilter> &reviewSaved() const = 0;
    virtual void setReviewSaved(std::optional<SheetFilter> filter) = 0;
    // The picks under review as they were, while a review of picks from one stack runs.
    virtual const std::optional<ReviewCheck> &reviewCheck() const = 0;
    virtual void setReviewCheck(std::optional<ReviewCheck> check) = 0;
};
