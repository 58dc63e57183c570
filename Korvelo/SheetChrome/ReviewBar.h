#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The strip across the sheet while some photos are under review: what is being reviewed,
// and "All Reviewed" to end it. Made hidden; the sheet container lays it out 34 points
// high below the time strip while it is shown.
//
// Thread: main thread only.
class ReviewBar : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewBar(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    void setText(const QString &text);
    QPushButton *done() const { return m_done; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QLabel *m_label;
    QPushButton *m_done;
};
