#pragma once

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// A tool window showing one view: the panels and the other windows the main window opens
// (settings, keyboard shortcuts, metadata panels). Dark whatever the desktop's theme, so
// pictures are judged against the same surround everywhere. Closing only hides it: the
// window lives as long as whoever keeps it. Its frame is saved under its own name whenever
// it moves or is resized and comes back at the next opening, also after a restart; the
// first opening shows it centred at the size asked. Either way it opens inside the screen
// (WindowPlacement). No minimum size: the user can make it
// smaller than its content.
class HostedWindow : public QWidget
{
    Q_OBJECT

public:
    // `autosave` names the settings key of the frame; `view` becomes the window's child;
    // `flags` for a window of another kind (a floating tool window).
    HostedWindow(const QString &title, QSize size, const QString &autosave, QWidget *view,
                 Qt::WindowFlags flags = Qt::Window);
    // Stores a frame change that has not settled yet: the program may quit with the
    // window open, and the next run must find it where the user left it.
    ~HostedWindow() override;

    // Runs once for each closing, on the main thread; set by the owner after making it.
    std::function<void()> onClose;

    QWidget *view() const { return m_view; }
    QString autosaveName() const { return m_autosave; }

    // Shows the window, or brings it forward when it is shown already.
    void showWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restoreFrame(QSize size);
    void saveFrame();
    void storePendingFrame();
    void keepOnScreen();

    QWidget *m_view;
    const QString m_autosave;
    QTimer m_frameSave; // frames are stored once a move or resize settles
};
