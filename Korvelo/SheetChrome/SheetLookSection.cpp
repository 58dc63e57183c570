/*
 * Edits the shared look of the thumbnails through two length sliders and one colour well per
 * shade. Nothing waits for a confirmation: a slider move passes through setFrame or setGap into
 * storeLength, and a picked colour goes to SheetLook at once. After each change the standard
 * button is enabled or disabled by what SheetLook then reports. m_frame and m_gap hold the lengths
 * last shown, and a length equal to them is not stored again.
 */
#include "Korvelo/SheetChrome/SheetLookSection.h"

#include "Korvelo/ContactSheet/Grid/SheetLook.h"
#include "Korvelo/SheetChrome/ColorWell.h"
#include "Korvelo/SheetChrome/SettingsRows.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

const QString frameKey = QStringLiteral("sheetLook.frame");
const QString gapKey = QStringLiteral("sheetLook.gap");

} // namespace

SheetLookSection::SheetLookSection(QWidget *parent)
    : QGroupBox(QStringLiteral("Thumbnail look"), parent)
    , m_frame(SheetLook::frame())
    , m_gap(SheetLook::gap())
{
    setAccessibleName(title());
    auto *form = new QFormLayout(this);

    const SettingsRows::SliderRow frameRow = SettingsRows::addSliderRow(form, QStringLiteral("Frame width"), 2, 24, 44);
    m_frameSlider = frameRow.slider;
    m_frameValue = frameRow.value;
    const SettingsRows::SliderRow gapRow = SettingsRows::addSliderRow(form, QStringLiteral("Spacing"), 0, 24, 44);
    m_gapSlider = gapRow.slider;
    m_gapValue = gapRow.value;
    showLengths();
    connect(m_frameSlider, &QSlider::valueChanged, this, [this](int value) { setFrame(value); });
    connect(m_gapSlider, &QSlider::valueChanged, this, [this](int value) { setGap(value); });

    for (const SheetLook::Shade &shade : SheetLook::shades()) {
        auto *well = new ColorWell(shade.title, this);
        well->setColor(SheetLook::color(shade.key));
        // The key is captured by value because `shade` is gone by the time the user picks a
        // colour.
        well->onPick = [this, key = shade.key](const QColor &color) { pickShade(key, color); };
        // useStandardLook finds the wells again by this key, so each shade needs its entry.
        m_wells.insert(shade.key, well);
        form->addRow(shade.title, well);
    }

    m_standardButton = new QPushButton(QStringLiteral("Use the standard look"));
    m_standardButton->setAccessibleName(m_standardButton->text());
    connect(m_standardButton, &QPushButton::clicked, this, &SheetLookSection::useStandardLook);
    form->addRow(SettingsRows::buttonRow(m_standardButton,
                                         QStringLiteral("Frame width is the border round each picture; spacing is the gap "
                                                        "between thumbnails. Changes show straight away.")));
    // Has to follow the making of the button, which it enables or disables.
    setStandard(SheetLook::isStandard());
}

void SheetLookSection::setFrame(double frame)
{
    // Keeps an unchanged length from being stored and announced again, as when the standard look
    // is chosen while the frame already has its standard width.
    if (frame == m_frame)
        return;
    m_frame = frame;
    showLengths();
    storeLength(frameKey, frame);
}

void SheetLookSection::setGap(double gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    showLengths();
    storeLength(gapKey, gap);
}

void SheetLookSection::storeLength(const QString &key, double value)
{
    // Stored as a number, never an integer: readers take any number, and the value reads
    // back as the same whole number of points the slider showed.
    Defaults::standard().setValue(key, double(std::lround(value)));
    // Posted after the value is stored, so that an observer reading the look in response finds the
    // new length.
    Notifications::center().post(SheetLook::changed);
    setStandard(SheetLook::isStandard());
}

void SheetLookSection::pickShade(const QString &key, const QColor &color)
{
    SheetLook::set(key, SheetLook::hexFrom(color));
    setStandard(SheetLook::isStandard());
}

void SheetLookSection::useStandardLook()
{
    // Comes before the colours and lengths are read back, since those reads are what bring the
    // wells and sliders up to date.
    SheetLook::reset();
    for (const SheetLook::Shade &shade : SheetLook::shades())
        m_wells.value(shade.key)->setColor(SheetLook::color(shade.key));
    // Not always the last word: if setFrame or setGap below stores a length, storeLength asks
    // SheetLook again and sets the button by its answer.
    setStandard(true);
    // A frame or gap that was not standard is stored as its standard, as a slider moved
    // there would store it.
    setFrame(SheetLook::frame());
    setGap(SheetLook::gap());
}

void SheetLookSection::setStandard(bool standard)
{
    m_standardButton->setEnabled(!standard);
}

void SheetLookSection::showLengths()
{
    // Moving a slider from here must not count as the user's doing. With a frame of 6.5 the slider
    // goes to 7; unblocked, that would come back as setFrame(7) and replace the 6.5 held in
    // m_frame.
    const QSignalBlocker frameBlocker(m_frameSlider);
    const QSignalBlocker gapBlocker(m_gapSlider);
    m_frameSlider->setValue(int(std::lround(m_frame)));
    m_gapSlider->setValue(int(std::lround(m_gap)));
    m_frameValue->setText(QStringLiteral("%1 pt").arg(std::lround(m_frame)));
    m_gapValue->setText(QStringLiteral("%1 pt").arg(std::lround(m_gap)));
}
