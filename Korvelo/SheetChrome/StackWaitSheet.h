#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The small dark window-modal dialog shown on the main window when a sheet opens before
// its frames are grouped into stacks: it names the folder, shows how many frames are done
// and offers "Wait for Stacks (recommended)" (Return), which only says it is waiting, and
// "Dive In" (Escape), which it reports. Opening the sheet and closing the dialog are the
// owner's.
//
// Thread: main thread only.
class StackWaitSheet : public QObject
{
    Q_OBJECT

public:
    // `window` is the main window the dialog is modal to; `folder` the folder's display
    // name.
    StackWaitSheet(QWidget *window, const QString &folder);
    ~StackWaitSheet() override;

    // The dialog, for the owner to open (QDialog::open) and close.
    QDialog *panel() const { return m_panel; }

    // "1,234 of 5,000 frames" in the user's locale; the bar empty while total is below 1.
    void update(int done, int total);

    // Called when "Dive In" is pressed.
    std::function<void()> onDiveIn;

    // The buttons' actions.
    void dive();
    void keepWaiting();

    QProgressBar *bar() const { return m_bar; }
    QLabel *label() const { return m_label; }
    QPushButton *diveButton() const { return m_dive; }
    QPushButton *waitButton() const { return m_wait; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QDialog> m_panel; // gone already when the main window went first
    QProgressBar *m_bar;
    QLabel *m_label;
    QPushButton *m_dive;
    QPushButton *m_wait;
};
