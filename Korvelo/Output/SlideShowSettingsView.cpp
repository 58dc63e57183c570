/*
 * Lays out the settings form in code and keeps it tied to the private copy in m_settings. The
 * controls are filled from that copy before they are connected, so opening the form writes nothing
 * back. After that each change goes straight into the copy, and confirm() only has to save it and
 * pass it on. Cancel and Start both leave through the callbacks given to the constructor.
 */
#include "Korvelo/Output/SlideShowSettingsView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int sliderWidth = 200;

// The state is set before the connection is made, so `changed` hears the user's clicks and not the
// starting value. With `owner` as context, the connection ends when the owner is destroyed.
QCheckBox *toggle(const QString &title, bool on, const std::function<void(bool)> &changed, QWidget *owner)
{
    auto *box = FormLabels::named(new QCheckBox(title), title);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::toggled, owner, changed);
    return box;
}

QString secondsText(double seconds)
{
    // Rounds to whole seconds, halves away from zero: 4.4 reads "4 seconds", 4.5 reads "5
    // seconds".
    return QStringLiteral("%1 seconds").arg(std::lround(seconds));
}

} // namespace

SlideShowSettingsView::SlideShowSettingsView(const SlideShowSettings &settings, qsizetype count, Close close,
                                             Start start, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_close(std::move(close))
    , m_start(std::move(start))
{
    setAccessibleName(QStringLiteral("Slide Show"));
    // Radio buttons under one parent exclude each other. Both get this view as parent when the
    // column below takes their row, so checking one clears the other.
    auto *every = FormLabels::named(new QRadioButton(QStringLiteral("Every")), QStringLiteral("Every"));
    auto *waitForSpace = FormLabels::named(new QRadioButton(QStringLiteral("Wait for the space bar")),
                                           QStringLiteral("Wait for the space bar"));
    (m_settings.waitForSpace ? waitForSpace : every)->setChecked(true);
    auto *advance = new QHBoxLayout;
    advance->addWidget(new QLabel(QStringLiteral("Advance")));
    advance->addWidget(every);
    advance->addWidget(waitForSpace);
    advance->addStretch();

    auto *seconds = FormLabels::named(new QSlider(Qt::Horizontal), QStringLiteral("Seconds"));
    seconds->setFixedWidth(sliderWidth);
    // The range goes in before the value, since a slider clamps a value to the range it has at
    // that moment, 0 to 99 by default.
    seconds->setRange(int(SlideShowSettings::minSeconds), int(SlideShowSettings::maxSeconds));
    seconds->setValue(int(std::lround(m_settings.seconds)));
    // Sets the starting state; the handler of the space bar choice below keeps it in step
    // afterwards.
    seconds->setEnabled(!m_settings.waitForSpace);
    auto *secondsLabel = FormLabels::named(new QLabel(secondsText(m_settings.seconds)), QStringLiteral("Interval"));
    auto *interval = new QHBoxLayout;
    interval->addWidget(seconds);
    interval->addWidget(secondsLabel);
    interval->addStretch();

    auto *toggles = new QHBoxLayout;
    toggles->addWidget(toggle(QStringLiteral("Loop"), m_settings.loop, [this](bool on) { m_settings.loop = on; }, this));
    toggles->addWidget(
        toggle(QStringLiteral("Shuffle"), m_settings.shuffle, [this](bool on) { m_settings.shuffle = on; }, this));
    toggles->addWidget(toggle(QStringLiteral("Fade"), m_settings.fade, [this](bool on) { m_settings.fade = on; }, this));
    toggles->addWidget(toggle(QStringLiteral("Apply crops"), m_settings.applyCrop,
                              [this](bool on) { m_settings.applyCrop = on; }, this));
    toggles->addStretch();

    auto *text = FormLabels::named(new QLineEdit(m_settings.text), QStringLiteral("Text on each slide"));
    text->setPlaceholderText(QStringLiteral("{filename}  {caption}"));
    auto *textRow = new QHBoxLayout;
    auto *textLabel = new QLabel(QStringLiteral("Text on each slide"));
    textLabel->setBuddy(text);
    textRow->addWidget(textLabel);
    textRow->addWidget(text, 1);
    // A chosen variable goes to the end of the text, wherever the cursor is. setText() emits
    // textChanged, so the handler below stores the result as if it had been typed.
    textRow->addWidget(new VariablesMenu([text](const QString &token) { text->setText(text->text() + token); }));

    auto *help = FormLabels::frozenSecondary(new QLabel(
        QStringLiteral("Keys: space / \u2192 next \u00b7 \u2190 back \u00b7 T tag \u00b7 0\u20135 stars \u00b7 Esc ends.")));
    QFont small = help->font();
    // Scales the label's own font, so the hint follows the platform's text size: 10 points become
    // 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    help->setFont(small);

    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    // As a shortcut, Escape works whichever control of the window has the focus.
    cancel->setShortcut(Qt::Key_Escape);
    // In a dialog an auto-default button takes over Enter while it has the focus; without it,
    // Enter stays with Start.
    cancel->setAutoDefault(false);
    auto *startButton = FormLabels::named(new QPushButton(QStringLiteral("Start")), QStringLiteral("Start"));
    startButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FormLabels::frozenSecondary(FormLabels::named(new QLabel(QStringLiteral("%1 photos").arg(count)),
                                                                     QStringLiteral("Photos to show"))));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(startButton);

    // The layout is installed on this view, so adding the rows makes the view the parent of their
    // controls, and it deletes them with itself.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addLayout(advance);
    column->addLayout(interval);
    column->addLayout(toggles);
    column->addLayout(textRow);
    column->addWidget(help);
    column->addStretch();
    column->addLayout(buttons);

    // One connection covers both radio buttons: picking "Every" unchecks this one, which emits
    // toggled(false).
    connect(waitForSpace, &QRadioButton::toggled, this, [this, seconds](bool on) {
        m_settings.waitForSpace = on;
        seconds->setEnabled(!on);
    });
    connect(seconds, &QSlider::valueChanged, this, [this, secondsLabel](int value) {
        m_settings.seconds = value;
        secondsLabel->setText(secondsText(value));
    });
    connect(text, &QLineEdit::textChanged, this, [this](const QString &typed) { m_settings.text = typed; });
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(startButton, &QPushButton::clicked, this, &SlideShowSettingsView::confirm);
}

void SlideShowSettingsView::confirm()
{
    // Both locals are copies because m_close() may lead to this view being destroyed. After that
    // call no member may be used.
    const SlideShowSettings chosen = m_settings;
    chosen.save(Defaults::standard());
    const Start start = m_start;
    m_close();
    start(chosen);
}
