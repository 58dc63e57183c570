#pragma once

#include "Korvelo/Selects/SelectsHost.h"

class BackupStatusLine;
class CellSelection;
class CommandTargets;
class CullSheet;
class KeyTargets;
class LoupeStepping;
class PaceJumps;
class ParentWindow;
class SentLiveRequests;
class SheetFiltering;
class StatusLine;
class UserMessages;

// The main window as the host of the Selects commands: each request goes to the neighbour
// that carries it, reached through the narrow interface it is given.
//
// Thread: main thread only.
class WindowSelectsHost : public SelectsHost
{
public:
    // What the Selects commands reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        ParentWindow &window;
        KeyTargets &keys;
        CellSelection &cells;
        CommandTargets &targets;
        SentLiveRequests &sent;
        SheetFiltering &filtering;
        LoupeStepping &stepping;
        PaceJumps &jumps;
        StatusLine &status;
        UserMessages &messages;
        BackupStatusLine &backup;
    };
    explicit WindowSelectsHost(const Neighbours &neighbours);

    QMainWindow *window() const override;
    const std::shared_ptr<Library> &library() const override;
    GridView *grid() const override;
    QWidget *preview() override;
    bool keysOnPreview() const override;
    QList<int> actionPhotos() const override;
    QList<int> opPhotos() const override;
    QSet<QString> &sentToLiveRequests() override;
    void changeFilter(const std::function<void(SheetFilter &)> &change) override;

    bool inLoupe() const override;
    void showGrid() override;
    void goToCell(int position) override;
    void jumpInPreview(int position) override;
    std::optional<int> jumpedFrom() const override;
    std::optional<int> returnFromJump() override;

    void updateStatus() override;
    int runAlert(const Alert &alert) override;
    void showBanner(const QString &message, bool good, bool info) override;
    void showTask(const TaskRow &row) override;
    void endTask(const QString &key) override;
    void refreshBackupStatus() override;
    void showReviewBar(bool shown, const QString &text) override;

    const std::optional<SheetFilter> &reviewSaved() const override { return m_reviewSaved; }
    void setReviewSaved(std::optional<SheetFilter> filter) override { m_reviewSaved = std::move(filter); }
    const std::optional<ReviewCheck> &reviewCheck() const override { return m_reviewCheck; }
    void setReviewCheck(std::optional<ReviewCheck> check) override { m_reviewCheck = std::move(check); }

private:
    Neighbours m_neighbours;
    // The filter a running review of the sheet narrowed away from, restored when the
    // review ends; a rescan of the same sheet keeps the review running.
    std::optional<SheetFilter> m_reviewSaved;
    std::optional<ReviewCheck> m_reviewCheck;
};
