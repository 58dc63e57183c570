#pragma once

#include "Korvelo/Common/Controls/TaskRow.h"
#include "Korvelo/MainWindow/Seams/Window/BackupStatusLine.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ParentWindow;
class SheetProject;
class ShownLibrary;
class WindowViews;

// The backup part of the status line and the navigator's background task rows: each
// backup drive's state, the work of the background helpers and what waits for the user;
// and the backup log window.
//
// Threads: main thread only.
class BackgroundStatus : public BackupStatusLine
{
public:
    // Where the background rows of features not built into the window come from, wired
    // as their owners arrive; unset ones give no rows.
    struct BackgroundSources
    {
        std::function<QList<TaskRow>()> peopleScanner;
        // Live-request photos of the project at this home folder not yet in a batch.
        std::function<int(const QString &projectHome)> unbatchedLiveRequests = [](const QString &projectHome) {
            return int(LiveRequests::unbatched(projectHome).size());
        };
        // Job files waiting for the Lightroom plug-in, and when it last reported.
        std::function<int()> lightroomWaiting = LightroomLink::waiting;
        std::function<std::optional<QDateTime>()> lightroomSeen = [] { return LightroomLink::settings().seen; };
    };
    BackgroundSources backgroundSources;

    // The key of the row of a drive whose backups wait for a chosen folder that lost its
    // mark: this prefix and the folder. Its act is to choose the folder again.
    static inline const QString chooseAgainPrefix = QStringLiteral("choose-again:");
    static inline const QString chooseAgainAction = QStringLiteral("Choose Again\u2026");
    // The folder a row's key offers to choose again; none for any other key.
    static std::optional<QString> folderToChooseAgain(const QString &key);

    BackgroundStatus(const ShownLibrary &sheet, const ParentWindow &window, const WindowViews &views,
                     const SheetProject &project);

    // Rebuilds the navigator's background rows (redrawn only when a title, detail or
    // fraction changed) and the status line's backup label. Called on every change the
    // backup queue, its activity feed and the thumbnail builder announce.
    void refreshBackupStatus() override;
    // The backup log window, on the shown sheet's project, else the current project.
    void showBackupLog();

private:
    const ShownLibrary &m_sheet;
    const ParentWindow &m_window;
    const WindowViews &m_views;
    const SheetProject &m_project;
};
