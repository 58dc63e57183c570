/*
 * Asks for a latitude and a longitude and hands both to the caller as numbers, or as two empty
 * values when the position is to be removed. Every edit runs both texts through the same parser
 * that later produces the result, and the outcome switches the confirm button. The texts are
 * parsed afresh on confirming, so no parsed value is stored in between. Heading, buttons and the
 * answering keys are left to the shared prompt rows.
 */
#include "Korvelo/MainWindow/GpsPrompt.h"

#include "Korvelo/Common/FormLabels.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>
#include <cmath>

namespace {

constexpr int labelColumn = 70;

} // namespace

GpsPrompt::GpsPrompt(int count, std::function<void()> close, Go go, QWidget *parent)
    : QWidget(parent)
    , m_latitude(field(QStringLiteral("Latitude"), QStringLiteral("51.4545")))
    , m_longitude(field(QStringLiteral("Longitude"), QStringLiteral("-2.5879")))
    , m_rows(this, count, QStringLiteral("Set"), close,
             [this, go] { go(number(m_latitude->text()), number(m_longitude->text())); })
{
    m_rows.add(m_rows.heading(QStringLiteral("Set GPS Coordinates")));
    auto *form = new QFormLayout;
    // The accessible name given in field() doubles as the visible label, so the two cannot drift
    // apart.
    for (QLineEdit *edit : {m_latitude, m_longitude}) {
        auto *label = new QLabel(edit->accessibleName(), this);
        label->setMinimumWidth(labelColumn);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(label, edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { setButton()->setEnabled(readable()); });
    }
    m_rows.add(form);
    m_rows.add(m_rows.explanation(
        QStringLiteral("Decimal degrees: south and west are negative. Leave both empty to remove the GPS.")));
}

// Parses the whole text or nothing. "5.1e1" gives 51; "51,5" is refused because reading stops at
// the comma; "1e999" is refused as out of range.
std::optional<double> GpsPrompt::number(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    if (text.isEmpty() || bytes.size() != text.size())
        return std::nullopt;
    // from_chars takes no plus sign; one plus before the number is the C library's too.
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes[1] != '-' && bytes[1] != '+')
        bytes.remove(0, 1);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value, std::chars_format::general);
    // The three tests catch different cases: no number or one too large, characters left over
    // behind it, and "inf" or "nan", which from_chars itself accepts.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The prompt rows get each key first; what they do not use goes on to the ordinary widget
// handling.
void GpsPrompt::keyPressEvent(QKeyEvent *event)
{
    if (!m_rows.answer(event))
        QWidget::keyPressEvent(event);
}

QLineEdit *GpsPrompt::field(const QString &name, const QString &placeholder)
{
    auto *edit = FormLabels::named(new QLineEdit(this), name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

bool GpsPrompt::readable() const
{
    const QString latitude = m_latitude->text();
    const QString longitude = m_longitude->text();
    // The optionals are tested for holding a value, not for being nonzero, so 0 and 0 is a valid
    // position. One empty field beside a filled one fails both halves.
    return (latitude.isEmpty() && longitude.isEmpty()) || (number(latitude) && number(longitude));
}
