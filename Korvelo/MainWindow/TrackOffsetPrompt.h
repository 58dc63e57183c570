#pragma once

#include "Korvelo/MainWindow/PromptRows.h"

#include <QWidget>

#include <functional>

class QLineEdit;

// The question of Import GPS Coordinates once a track is chosen: the minutes to add to
// the cameras' times to match the GPS, in the user's own number format. Text that reads as
// no number leaves the last number in force; no range is applied.
//
// Thread: main thread only.
class TrackOffsetPrompt : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(double minutes)>;

    static constexpr QSize size{460, 190};

    TrackOffsetPrompt(std::function<void()> close, Go go, QWidget *parent = nullptr);

    QLineEdit *minutes() const { return m_minutes; }
    QPushButton *okButton() const { return m_rows.confirmButton(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    double value();

    QLineEdit *m_minutes;
    double m_value = 0;
    PromptRows m_rows;
};
