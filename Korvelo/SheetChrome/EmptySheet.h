#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

// What the sheet shows while no folder is open: an "Open Folder…" button (also pressed by
// Return) and how else to open one. Folders dropped on it from anywhere, this window
// included, open.
//
// Thread: main thread only.
class EmptySheet : public QWidget
{
    Q_OBJECT

public:
    explicit EmptySheet(QWidget *parent = nullptr);

    std::function<void(const QStringList &folders)> onDropFolder;
    std::function<void()> onOpenFolder;

    QPushButton *openButton() const { return m_openButton; }
    // The instruction under the button.
    static QString instruction();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont instructionFont() const;
    static void judge(QDragMoveEvent *event);

    QPushButton *m_openButton;
};
