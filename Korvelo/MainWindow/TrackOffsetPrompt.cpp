/*
 * Asks for a number of minutes and hands it to the caller when the user confirms. The text field
 * and m_value are kept in step by value(), which runs both when editing ends and on OK. Readable
 * text updates the number, and unreadable text is replaced by the last good number.
 */
#include "Korvelo/MainWindow/TrackOffsetPrompt.h"

#include "Korvelo/Common/FormLabels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

constexpr int fieldWidth = 100;

} // namespace

// The field starts at 0 in the user's locale, matching the initial m_value. OK calls value()
// itself, so the number handed to `go` is read from the field at that moment.
TrackOffsetPrompt::TrackOffsetPrompt(std::function<void()> close, Go go, QWidget *parent)
    : QWidget(parent)
    , m_minutes(FormLabels::named(new QLineEdit(QLocale().toString(0), this), QStringLiteral("Camera clock correction")))
    , m_rows(this, std::nullopt, QStringLiteral("OK"), close, [this, go] { go(value()); })
{
    m_rows.add(m_rows.heading(QStringLiteral("Camera clock correction")));
    auto *field = new QHBoxLayout;
    m_minutes->setFixedWidth(fieldWidth);
    field->addWidget(m_minutes);
    field->addWidget(FormLabels::named(new QLabel(QStringLiteral("minutes"), this), QStringLiteral("minutes")));
    field->addStretch();
    m_rows.add(field);
    m_rows.add(m_rows.explanation(QStringLiteral("Minutes to add to the camera's times to match the GPS (e.g. 60 if the "
                                                 "camera was an hour behind). Photos more than 5 minutes from the track "
                                                 "are left alone.")));
    connect(m_minutes, &QLineEdit::editingFinished, this, [this] { value(); });
}

void TrackOffsetPrompt::keyPressEvent(QKeyEvent *event)
{
    // Keys that the rows do not answer go on to the default handling.
    if (!m_rows.answer(event))
        QWidget::keyPressEvent(event);
}

double TrackOffsetPrompt::value()
{
    bool ok = false;
    const double typed = QLocale().toDouble(m_minutes->text(), &ok);
    // The finite check keeps infinity and NaN out of m_value. After 60 was accepted, typing "abc"
    // puts "60" back and returns 60.
    if (ok && std::isfinite(typed))
        m_value = typed;
    else
        m_minutes->setText(QLocale().toString(m_value));
    return m_value;
}
