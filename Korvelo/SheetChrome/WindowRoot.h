#pragma once

#include <QPointer>
#include <QWidget>

// The main window's content: its main view (navigator and sheet side by side) above the
// 22-point status bar along the bottom, and optionally one overlay (the Home screen) over
// everything. While an overlay is up the main view and the status bar are hidden; when it
// goes, the status bar gets back the hidden state it had before.
//
// Thread: main thread only.
class WindowRoot : public QWidget
{
    Q_OBJECT

public:
    WindowRoot(QWidget *main, QWidget *status, QWidget *parent = nullptr);

    QWidget *main() const { return m_main; }
    QWidget *status() const { return m_status; }
    QWidget *overlay() const { return m_overlay; }
    // Lays `overlay` over everything, or with null removes the current one. The root owns
    // the overlay it shows; a removed or replaced overlay is deleted once control returns
    // to the event loop.
    void setOverlay(QWidget *overlay);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QWidget *m_main;
    QWidget *m_status;
    QPointer<QWidget> m_overlay;
    bool m_statusWasHidden = false;
};
