#pragma once

#include <QDateTime>
#include <QSize>
#include <QWidget>

#include <functional>

class QDateTimeEdit;
class QPushButton;
class QSpinBox;

// How far Adjust Capture Dates and Times moves the photos: by days, hours, minutes and
// seconds, or by the new time of the first photo, which moves the others by as much. Both
// ways are kept side by side; the mode chosen decides which makes the shift. It only asks:
// the command gets one shift in seconds for every photo.
//
// Thread: main thread only.
class AdjustTimesView : public QWidget
{
    Q_OBJECT

public:
    // What the user edits, as the prompt opens.
    struct Edited
    {
        bool setFirst = false; // "Set the first photo to" rather than "Shift by"
        int days = 0;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        QDateTime first; // the time chosen for the first photo
    };
    using Go = std::function<void(double shift)>;

    // `count`: the photos the command will change; `firstOriginal`: the first photo's
    // present time, which `first` is measured from.
    AdjustTimesView(const Edited &start, int count, std::function<void()> close, Go go, QDateTime firstOriginal,
                    QWidget *parent = nullptr);

    // The shift in seconds the current mode makes.
    double shift() const;
    const Edited &edited() const { return m_edited; }

    static constexpr QSize sheetSize{560, 230};

    // The steppers' reach: ten years of days either way, and the rest within their unit.
    static constexpr int maxDays = 3650;

private:
    QSpinBox *stepper(int value, int limit, const QString &unit, const QString &name, int Edited::*field);
    void setMode(bool setFirst);
    void refresh();

    Edited m_edited;
    const QDateTime m_firstOriginal;
    // The seconds and fraction of the first photo's own time, which the picker (to the
    // minute) leaves alone, so choosing the starting minute again gives no shift.
    const qint64 m_pickerRemainder;
    QWidget *m_steppers;
    QDateTimeEdit *m_picker;
    QWidget *m_pickerNote;
    QPushButton *m_adjust;
};
