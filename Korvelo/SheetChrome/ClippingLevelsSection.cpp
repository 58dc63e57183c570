/*
 * Edits the two clipping levels through the stored settings and not directly. A moved slider or
 * the button only writes to Defaults; the resulting change signal leads back to settingChanged(),
 * which reads both levels again, refreshes the widgets and posts a notification if a level
 * differs. Changes made elsewhere in the program take the same path, so the section has one place
 * where its display is updated.
 */
#include "Korvelo/SheetChrome/ClippingLevelsSection.h"

#include "Korvelo/ContactSheet/Grid/ClippingLevels.h"
#include "Korvelo/ContactSheet/Grid/LookSettings.h"
#include "Korvelo/SheetChrome/SettingsRows.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

ClippingLevelsSection::ClippingLevelsSection(QWidget *parent)
    : QGroupBox(QStringLiteral("Clipping warning: red at or above, blue at or below (0 to 255)"), parent)
    , m_highlight(storedHighlight())
    , m_shadow(storedShadow())
{
    setAccessibleName(title());
    auto *form = new QFormLayout(this);
    const SettingsRows::SliderRow highlightRow = SettingsRows::addSliderRow(form, QStringLiteral("Highlights at"), 128, 255, 36);
    m_highlightSlider = highlightRow.slider;
    m_highlightValue = highlightRow.value;
    const SettingsRows::SliderRow shadowRow = SettingsRows::addSliderRow(form, QStringLiteral("Shadows at"), 0, 127, 36);
    m_shadowSlider = shadowRow.slider;
    m_shadowValue = shadowRow.value;

    m_standardButton = new QPushButton(QStringLiteral("Use 252 and 3"));
    m_standardButton->setAccessibleName(m_standardButton->text());
    form->addRow(SettingsRows::buttonRow(m_standardButton,
                                         QStringLiteral("Turn the warning on in the Preview's Highlights & Shadows panel. "
                                                        "Lower the highlight level to see what's close to blowing out.")));
    showLevels();

    // Writes the store and nothing else: the number beside the slider follows once Defaults
    // reports the change.
    connect(m_highlightSlider, &QSlider::valueChanged, this, [](int value) {
        Defaults::standard().setValue(ClippingLevels::highlightKey, qint64(value));
    });
    connect(m_shadowSlider, &QSlider::valueChanged, this, [](int value) {
        Defaults::standard().setValue(ClippingLevels::shadowKey, qint64(value));
    });
    // The levels are written one after the other, so a listener can see the state in between: 240
    // and 10 become 252 and 10, then 252 and 3.
    connect(m_standardButton, &QPushButton::clicked, this, [] {
        Defaults::standard().setValue(ClippingLevels::highlightKey, qint64(ClippingLevels::standardHighlight));
        Defaults::standard().setValue(ClippingLevels::shadowKey, qint64(ClippingLevels::standardShadow));
    });
    connect(&Defaults::standard(), &Defaults::changed, this, &ClippingLevelsSection::settingChanged);
}

int ClippingLevelsSection::storedHighlight()
{
    return int(LookSettings::integer(ClippingLevels::highlightKey).value_or(ClippingLevels::standardHighlight));
}

int ClippingLevelsSection::storedShadow()
{
    return int(LookSettings::integer(ClippingLevels::shadowKey).value_or(ClippingLevels::standardShadow));
}

void ClippingLevelsSection::settingChanged(const QString &key)
{
    if (key != ClippingLevels::highlightKey && key != ClippingLevels::shadowKey)
        return;
    const int highlight = storedHighlight();
    const int shadow = storedShadow();
    // Compared before the members are overwritten, since they hold the levels last seen. Storing
    // an unchanged value again refreshes the widgets but posts nothing.
    const bool changed = highlight != m_highlight || shadow != m_shadow;
    m_highlight = highlight;
    m_shadow = shadow;
    showLevels();
    if (changed)
        Notifications::center().post(ClippingLevels::changed);
}

void ClippingLevelsSection::showLevels()
{
    // A slider limits what it is given to its range: a stored 300 puts the highlight slider at 255
    // while the label reads 300. Without the blockers that move would emit valueChanged and write
    // 255 over the stored value.
    const QSignalBlocker highlightBlocker(m_highlightSlider);
    const QSignalBlocker shadowBlocker(m_shadowSlider);
    m_highlightSlider->setValue(m_highlight);
    m_shadowSlider->setValue(m_shadow);
    m_highlightValue->setText(QString::number(m_highlight));
    m_shadowValue->setText(QString::number(m_shadow));
    // Judged by the stored levels and not the slider positions, so the button is offered for
    // out-of-range values too.
    m_standardButton->setEnabled(m_highlight != ClippingLevels::standardHighlight
                                 || m_shadow != ClippingLevels::standardShadow);
}
