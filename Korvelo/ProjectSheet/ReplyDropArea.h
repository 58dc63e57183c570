#pragma once

#include <QFrame>
#include <QString>

class QMimeData;

// Where a chat assistant's reply comes back: a dashed drop area that takes a dropped file
// or dragged text, with a "Paste Reply" button that takes the clipboard's text. Each way
// ends in textArrived, on the main thread; empty text when the item held none that can be
// a reply.
//
// Only the first item of a drop counts. A dropped file is read on a worker, and only a
// regular file of at most 1 MiB of UTF-8 text counts (a reply is a few kilobytes): a
// video, a folder, a pipe or a device never reaches memory or blocks the reader.
//
// Thread: main thread only.
class ReplyDropArea : public QFrame
{
    Q_OBJECT

public:
    static constexpr qint64 largestReply = 1 << 20;

    explicit ReplyDropArea(QWidget *parent = nullptr);

    // Takes a drop's items; false when there are none. Accepted at once: a file's text
    // follows once read.
    bool drop(const QMimeData &data);
    // The text of a file dropped as a reply; empty when it is not a regular file, is
    // larger than a reply can be, or is not UTF-8 text.
    static QString replyFileText(const QString &path);

signals:
    void textArrived(const QString &text);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDropping(bool dropping);

    bool m_dropping = false;
};
