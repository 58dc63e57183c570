#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class FreeSpaceLabel;
class QCheckBox;
class QLabel;
class QPushButton;

// Where the copies go: a destination's drive, "Title · Drive", the folder's path
// (shortened in the middle, whole on hover) and the drive's free space, kept current; or
// "Title: (undefined)" without a folder and "Title: off" when switched off. "Choose…"
// runs the caller's action, which asks for a folder and stores it; the row stores nothing.
//
// Thread: main thread only.
class PMDestinationRow : public QWidget
{
    Q_OBJECT

public:
    // `canToggle`: the row shows a switch for whether the destination is used, calling
    // `switched` when the user flips it.
    PMDestinationRow(const QString &title, bool canToggle, std::function<void()> choose,
                     std::function<void(bool)> switched = {}, QWidget *parent = nullptr);

    // An empty folder is none chosen.
    void setDestination(const QString &folder, bool on);

    QString line() const; // the first line as the user reads it
    QString pathShown() const;
    FreeSpaceLabel *freeSpace() const { return m_free; }
    QCheckBox *toggle() const { return m_toggle; }
    QPushButton *chooseButton() const { return m_choose; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QCheckBox *m_toggle = nullptr;
    QLabel *m_icon;
    QLabel *m_state;
    QLabel *m_drive;
    QLabel *m_path;
    FreeSpaceLabel *m_free;
    QWidget *m_details;
    QPushButton *m_choose;
};
