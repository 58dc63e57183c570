#pragma once

#include <QLabel>
#include <QTimer>

// A line that shows FreeSpace::text of a folder and keeps it current: measured on a worker
// thread, never on the main thread, at once when the folder changes and every 10 seconds
// while the line is on screen. An answer that arrives for a folder the line no longer
// shows is dropped.
//
// Thread: main thread only.
class FreeSpaceLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FreeSpaceLabel(QWidget *parent = nullptr);

    // An empty folder clears the line.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    // Measures again now.
    void refresh();

signals:
    // A measurement was shown.
    void measured();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void present(const QString &folder, const QString &text);

    QString m_folder;
    QTimer m_timer;
};
