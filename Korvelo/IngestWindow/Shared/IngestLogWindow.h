#pragma once

#include <QString>

#include <memory>

class HostedWindow;
class QPlainTextEdit;

// "Show Log" of the ingest windows: the run's log shown in the program, read-only, in a
// window of its own. A desktop's default application for a text file may be an editor
// that needs a terminal, which a desktop without one never opens, so the program shows
// the log itself. The window is made on first use and kept, as its owner lives.
//
// Thread: main thread only.
class IngestLogWindow
{
public:
    IngestLogWindow();
    ~IngestLogWindow();
    IngestLogWindow(const IngestLogWindow &) = delete;
    IngestLogWindow &operator=(const IngestLogWindow &) = delete;

    // Reads the log at `path` afresh and brings the window forward, at its end, where the
    // latest lines are; a log that can't be read shows why, naming its path.
    void show(const QString &path);

    // The window, none before the first show().
    HostedWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<HostedWindow> m_window;
    QPlainTextEdit *m_text = nullptr;
};
