/*
 * Builds rows of widgets and returns them for the caller to wire up. The value label starts empty
 * and is not connected to its slider, so the caller has to fill it and keep it current. A row is
 * made without a parent and gets one when it is added to a form or layout.
 */
#include "Korvelo/SheetChrome/SettingsRows.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace SettingsRows {

SliderRow sliderRow(const QString &name, int low, int high, int valueWidth)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *slider = new QSlider(Qt::Horizontal, row);
    slider->setAccessibleName(name);
    slider->setRange(low, high);
    slider->setSingleStep(1);
    // Replaces Qt's default page step of 10, so that paging moves as finely as the arrow keys.
    slider->setPageStep(1);
    slider->setFixedWidth(260);
    // For 2 to 24 the interval below is 2.2 rounded to 2; a range under 5 would round to 0 and is
    // raised to 1.
    slider->setTickPosition(QSlider::TicksBelow);
    // Ticks start at the low end; a tenth of the range gives the eleven marks as nearly as
    // whole steps allow.
    slider->setTickInterval(std::max(1, int(std::lround((high - low) / 10.0))));
    auto *value = new QLabel(row);
    value->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    value->setFixedWidth(valueWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAccessibleName(name + QStringLiteral(" value"));
    layout->addWidget(slider);
    layout->addWidget(value);
    // Takes up the spare width, keeping slider and value together at the left.
    layout->addStretch();
    return {row, slider, value};
}

SliderRow addSliderRow(QFormLayout *form, const QString &name, int low, int high, int valueWidth)
{
    const SliderRow row = sliderRow(name, low, high, valueWidth);
    form->addRow(name, row.row);
    return row;
}

QWidget *buttonRow(QPushButton *button, const QString &caption)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the row the button's parent, so the button is deleted with it.
    layout->addWidget(button, 0, Qt::AlignVCenter);
    auto *help = new QLabel(caption, row);
    help->setWordWrap(true);
    help->setMaximumWidth(260);
    help->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = help->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    help->setFont(font);
    help->setForegroundRole(QPalette::PlaceholderText);
    help->setAccessibleName(caption);
    layout->addWidget(help, 1, Qt::AlignVCenter);
    return row;
}

} // namespace SettingsRows
