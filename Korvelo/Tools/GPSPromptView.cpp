/*
 * Reads two text fields as a latitude and a longitude and hands over both numbers, or neither.
 * Every edit runs refresh(), which enables the Set button only for two readable numbers or two
 * empty fields. The same number() serves that test and the click, so what was accepted is what
 * gets passed on.
 */
#include "Korvelo/Tools/GPSPromptView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Tools/PromptForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace {

constexpr int labelColumn = 70;

} // namespace

// Works on the UTF-8 bytes, which `bytes` has to keep alive while the pointers are in use.
std::optional<double> GPSPromptView::number(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars reads no plus sign, where a typed position may have one; it reads no
    // blank either, and never the locale's separators.
    if (begin != end && *begin == '+') {
        // With the plus skipped, "+-5" would otherwise be read as -5.
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text has to be used up: "51,45" stops at the comma and is refused rather than read
    // as 51. Empty text and a number too large for a double, such as "1e999", come back as errors.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

GPSPromptView::GPSPromptView(const QString &lat, const QString &lon, int count, std::function<void()> close, Go go,
                             QWidget *parent)
    : QWidget(parent)
    , m_lat(FormLabels::named(new QLineEdit(lat, this), QStringLiteral("Latitude")))
    , m_lon(FormLabels::named(new QLineEdit(lon, this), QStringLiteral("Longitude")))
{
    QVBoxLayout *rows = PromptForm::column(this, PromptForm::rowSpacing);
    rows->addWidget(PromptForm::heading(QStringLiteral("Set GPS Coordinates"), this));
    auto *fields = new QGridLayout;
    fields->setColumnMinimumWidth(0, labelColumn);
    const std::pair<QLineEdit *, QString> named[] = {{m_lat, QStringLiteral("51.4545")}, {m_lon, QStringLiteral("-2.5879")}};
    for (int row = 0; row < 2; ++row) {
        QLineEdit *field = named[row].first;
        auto *label = new QLabel(field->accessibleName(), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(labelColumn);
        fields->addWidget(label, row, 0);
        field->setPlaceholderText(named[row].second);
        fields->addWidget(field, row, 1);
        connect(field, &QLineEdit::textChanged, this, &GPSPromptView::refresh);
    }
    rows->addLayout(fields);
    rows->addWidget(PromptForm::explanation(
        QStringLiteral("Decimal degrees: south and west are negative. Leave both empty to remove the GPS."), this));
    // Empty fields read as no number, so two of them give the pair of absent values that means
    // removal.
    m_set = PromptForm::buttons(rows, count, QStringLiteral("Set"), close,
                                [this, go = std::move(go)] { go(number(m_lat->text()), number(m_lon->text())); }, this);
    // The starting texts were set before textChanged was connected, so the button's first state
    // has to be worked out here.
    refresh();
}

void GPSPromptView::refresh()
{
    // Empty is meant strictly: a field holding one blank is neither empty nor a number, and
    // disables the button. So does one filled field beside an empty one, which keeps half a
    // position from being passed on.
    const bool bothEmpty = m_lat->text().isEmpty() && m_lon->text().isEmpty();
    GreyedReason::enable(*m_set, bothEmpty || (number(m_lat->text()) && number(m_lon->text())),
                         QStringLiteral("Type both the latitude and the longitude as numbers, or leave both empty."));
}
