#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The settings window's switch for the autostart entry (General page, below "On
// startup", anchor "login"). It shows the entry as it is each time it is shown, so a
// change made by the Space Saver offer or the desktop's settings appears at once.
class OpenAtLoginToggle : public QWidget
{
    Q_OBJECT

public:
    explicit OpenAtLoginToggle(QWidget *parent = nullptr);

    // The anchor by which the settings search jumps here.
    static inline const QString anchor = QStringLiteral("login");

    QCheckBox *toggle() const { return m_switch; }
    // The last failure's sentence; empty when the last change worked.
    QString problem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void change(bool on);
    void showStatus();

    QCheckBox *m_switch;
    QLabel *m_problem;
};
