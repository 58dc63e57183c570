#pragma once

class MainController;

// The backup part of the status line and the navigator's background task rows: each
// backup drive's state, the work of the background helpers and what waits for the user;
// and the backup log window.
//
// Threads: main thread only.
class BackgroundStatus
{
public:
    explicit BackgroundStatus(MainController &main);

    // Rebuilds the navigator's background rows (redrawn only when a title, detail or
    // fraction changed) and the status line's backup label. Called on every change the
    // backup queue, its activity feed and the thumbnail builder announce.
    void refreshBackupStatus();
    // The backup log window, on the current project's log.
    void showBackupLog();

private:
    MainController &m_main;
};
