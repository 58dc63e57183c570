#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;

// The live camera clock: a large QR code of the instant it shows, the date and time under
// it, the hundredths switch and what to do with it. Every camera of a shoot photographs
// it; the sync later reads the code back from each camera's photo.
//
// It redraws on each whole second, or with "cameraClockHundredths" on every display frame
// with the milliseconds in the code. Code and lines of one redraw show the same instant,
// in the user's language and the computer's zone as it is at that redraw.
//
// Thread: main thread only.
class CameraClockView : public QWidget
{
    Q_OBJECT

public:
    explicit CameraClockView(QWidget *parent = nullptr);

    // The side of the code in points for a view of `size`: never below 160.
    static double codeSide(QSize size);

    // The instant the view shows now.
    QDateTime shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool hundredths() const;
    void tick();
    void schedule();
    void place();
    QRectF codeRect() const;

    QLabel *m_date;
    QLabel *m_time;
    QCheckBox *m_switch;
    QLabel *m_instructions;
    QTimer m_redraw;
    QDateTime m_shown;
};
