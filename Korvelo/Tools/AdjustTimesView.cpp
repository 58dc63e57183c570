/*
 * Asks for one shift in seconds, either from four steppers or from a new time for the first photo.
 * Each control writes its value into m_edited and calls refresh(), which enables the Adjust button
 * only while shift() is not zero. The button is created near the end of the constructor, so
 * nothing before that may reach refresh(). The shift is worked out afresh at the click, from
 * whichever mode is then chosen.
 */
#include "Korvelo/Tools/AdjustTimesView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/Tools/PromptForm.h"
#include "KorveloCore/Support/DateText.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Drops seconds and milliseconds and keeps the time zone: 10:15:42.250 becomes 10:15:00.000, a
// remainder of 42250 ms.
QDateTime toMinute(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute()), time.timeZone());
}

} // namespace

AdjustTimesView::AdjustTimesView(const Edited &start, int count, std::function<void()> close, Go go,
                                 QDateTime firstOriginal, QWidget *parent)
    : QWidget(parent)
    , m_edited(start)
    , m_firstOriginal(std::move(firstOriginal))
    , m_pickerRemainder(toMinute(start.first).msecsTo(start.first))
    , m_steppers(new QWidget(this))
    , m_picker(new QDateTimeEdit(start.first, this))
{
    QVBoxLayout *rows = PromptForm::column(this, PromptForm::rowSpacing);
    rows->addWidget(PromptForm::twoWay(QStringLiteral("Adjust by"), QStringLiteral("Shift by"),
                                QStringLiteral("Set the first photo to"), start.setFirst ? 1 : 0,
                                [this](int segment) { setMode(segment == 1); }, this));

    auto *steppers = new QHBoxLayout(m_steppers);
    steppers->setContentsMargins(0, 0, 0, 0);
    steppers->addWidget(stepper(start.days, maxDays, QStringLiteral(" days"), QStringLiteral("Days"), &Edited::days));
    steppers->addWidget(stepper(start.hours, 23, QStringLiteral(" h"), QStringLiteral("Hours"), &Edited::hours));
    steppers->addWidget(stepper(start.minutes, 59, QStringLiteral(" min"), QStringLiteral("Minutes"), &Edited::minutes));
    steppers->addWidget(stepper(start.seconds, 59, QStringLiteral(" s"), QStringLiteral("Seconds"), &Edited::seconds));
    steppers->addStretch();
    rows->addWidget(m_steppers);

    m_picker->setAccessibleName(QStringLiteral("First photo's new time"));
    // The desktop's own order of the fields, and its names of the months and of the half days.
    m_picker->setLocale(QLocale(QString::fromStdString(DateText::userLocale())));
    m_picker->setDisplayFormat(DateText::qtFormatForUser(QStringLiteral("yMdjm")));
    m_picker->setCalendarPopup(true);
    // Connected after the picker is set up, so that setting it up cannot call refresh() before
    // m_adjust exists. The chosen time is cut to the minute before the remainder is added, or
    // seconds still held by the picker would count twice. From 10:15:42.250, choosing 10:20 gives
    // 10:20:42.250, a shift of 300 s.
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &chosen) {
        m_edited.first = toMinute(chosen).addMSecs(m_pickerRemainder);
        refresh();
    });
    rows->addWidget(m_picker, 0, Qt::AlignLeading);
    m_pickerNote = PromptForm::explanation(
        QStringLiteral("The others move by the same amount, so the gaps between photos stay as they were."), this);
    rows->addWidget(m_pickerNote);

    rows->addWidget(PromptForm::explanation(
        QStringLiteral("RAW files keep their own EXIF; the new time goes in the sidecar (Lightroom reads it). JPEGs get "
                       "it in their EXIF, without re-encoding."),
        this));
    m_adjust = PromptForm::buttons(rows, count, QStringLiteral("Adjust"), close,
                                   [this, go = std::move(go)] { go(shift()); }, this);
    // Has to come last: it calls refresh(), which uses m_adjust.
    setMode(start.setFirst);
}

// The member pointer lets one handler serve all four fields. The range is set before the value,
// since a new spin box starts at 0 to 99 and would turn a negative value into 0. The value is set
// before connecting, while m_adjust is not there yet.
QSpinBox *AdjustTimesView::stepper(int value, int limit, const QString &unit, const QString &name, int Edited::*field)
{
    auto *box = FormLabels::named(new QSpinBox(m_steppers), name);
    box->setRange(-limit, limit);
    box->setSuffix(unit);
    box->setValue(value);
    connect(box, &QSpinBox::valueChanged, this, [this, field](int changed) {
        m_edited.*field = changed;
        refresh();
    });
    return box;
}

void AdjustTimesView::setMode(bool setFirst)
{
    m_edited.setFirst = setFirst;
    m_steppers->setVisible(!setFirst);
    m_picker->setVisible(setFirst);
    m_pickerNote->setVisible(setFirst);
    refresh();
}

void AdjustTimesView::refresh()
{
    GreyedReason::enable(*m_adjust, shift() != 0, QStringLiteral("Set how far to move the times first."));
}

// Positive moves the photos later. In the first mode the result may have a fraction, and is 0 if
// either time is invalid, which leaves the button disabled. In the other the fields add up with
// their own signs: 1 day, 2 hours and -30 seconds give 26 * 3600 - 30 = 93570.
double AdjustTimesView::shift() const
{
    if (m_edited.setFirst)
        return double(m_firstOriginal.msecsTo(m_edited.first)) / 1000.0;
    const qint64 seconds =
        ((qint64(m_edited.days) * 24 + m_edited.hours) * 60 + m_edited.minutes) * 60 + m_edited.seconds;
    return double(seconds);
}
