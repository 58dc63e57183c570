#pragma once

#include <QScrollArea>

class QLabel;
class QVBoxLayout;

// The footer's column of lines (the questions before a run, the result after it) as a list
// that scrolls once it is taller than a few lines: however many cameras ask for their
// owners, the steps above keep the room their contents need.
//
// Thread: main thread.
class FooterLines : public QScrollArea
{
    Q_OBJECT

public:
    // Lines shown before the list scrolls.
    static constexpr int shownLines = 5;

    explicit FooterLines(QWidget *parent = nullptr);

    // The labels, made as needed and reused from one redraw to the next: a progress update
    // only changes texts. Those past `count` are hidden.
    QList<QLabel *> show(qsizetype count);
    QList<QLabel *> labels() const { return m_labels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentHeight() const;
    int cap() const;

    QVBoxLayout *m_column = nullptr;
    QList<QLabel *> m_labels;
    int m_hinted = -1;
};
