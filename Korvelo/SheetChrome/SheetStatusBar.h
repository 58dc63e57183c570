#pragma once

#include <QFont>
#include <QWidget>

class MiddleElidedLabel;
class QLabel;
class QProgressBar;
class QPushButton;

// The 22-point line along the bottom of the main window: the sheet's status text with
// "Show All" right after it on the left, the backup status on the right, and between them
// a progress bar with its label for work in progress. Passive: the main window controller
// writes every text and visibility and connects "Show All"; the bar only lays itself out,
// so that the status text never runs under the other controls.
//
// Thread: main thread only.
class SheetStatusBar : public QWidget
{
    Q_OBJECT

public:
    // The bar's height wherever a window lays it out under its content.
    static constexpr int standardHeight = 22;
    // The face of the bar's words: its labels in the normal weight, its button bolder.
    static QFont barFont(QFont::Weight weight = QFont::Normal);

    explicit SheetStatusBar(QWidget *parent = nullptr);

    // The controls, for the controller to write. A change of a text or a visibility lays
    // the bar out again when the event loop next runs; relayout() does it at once.
    MiddleElidedLabel *text() const { return m_text; }
    QProgressBar *progress() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLabel *backupLabel() const { return m_backupLabel; }
    QPushButton *showAll() const { return m_showAll; }

    void relayout();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MiddleElidedLabel *m_text;
    QProgressBar *m_progress;
    QLabel *m_progressLabel;
    QLabel *m_backupLabel;
    QPushButton *m_showAll;
};
