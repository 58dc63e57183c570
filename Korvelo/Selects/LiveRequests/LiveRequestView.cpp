/*
 * Lays out the live request sheet over a shared model. Each control writes its change into the
 * model and then calls refresh(), which sets the name field, the pop-up and the note from the
 * model again, so the model stays the one source of what is shown. Send and Cancel run the actions
 * passed in; Send closes the sheet first and then starts the run.
 */
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"

#include "Korvelo/Common/Controls/FormLabels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

LiveRequestView::LiveRequestView(std::shared_ptr<LiveRequestModel> model, Action close, Action send, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_close(std::move(close))
    , m_send(std::move(send))
    , m_name(FormLabels::named(new QLineEdit, QStringLiteral("Request name")))
    , m_preset(FormLabels::named(new QComboBox, QStringLiteral("Preset")))
    , m_note(FormLabels::secondary(FormLabels::caption(QStringLiteral("Where the photos turn up"), this)))
{
    setAccessibleName(QStringLiteral("Send to Live-Requests"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *title = FormLabels::named(new QLabel(m_model->title()), m_model->title());
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    column->addWidget(title);

    addRequestChoice(column);
    m_name->setPlaceholderText(QStringLiteral("What it's for, e.g. Speakers, two-person"));
    // The text goes into the model as typed; the model cleans it when it builds the request's
    // title, so the note shows the cleaned name while the field keeps the raw one.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->name = text;
        refresh();
    });
    column->addWidget(m_name);
    addPresetRow(column);

    const QString exportTitle = QStringLiteral("Export the JPEGs straight away, without editing");
    auto *exportNow = FormLabels::named(new QCheckBox(exportTitle), exportTitle);
    // Set before the signal is connected, so showing the stored choice doesn't write it back to
    // the defaults.
    exportNow->setChecked(m_model->exportNow());
    connect(exportNow, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setExportNow(on);
        refresh();
    });
    column->addWidget(exportNow);
    column->addWidget(m_note);
    column->addStretch();
    addButtons(column);
    refresh();
}

void LiveRequestView::addRequestChoice(QVBoxLayout *column)
{
    // Without an earlier request there is nothing to add to: no buttons appear and the model stays
    // on a new request.
    if (!m_model->last)
        return;
    auto *choice = new QButtonGroup(this);
    const QString newTitle = QStringLiteral("New request");
    const QString addTitle = QStringLiteral("Add to ") + m_model->last->title();
    auto *fresh = FormLabels::named(new QRadioButton(newTitle), newTitle);
    auto *add = FormLabels::named(new QRadioButton(addTitle), addTitle);
    choice->addButton(fresh);
    choice->addButton(add);
    // The choice the model holds already, so the sheet says what Send will do.
    (m_model->addToLast() ? add : fresh)->setChecked(true);
    column->addWidget(fresh);
    column->addWidget(add);
    // The group is exclusive, so picking the other button toggles this one off; one handler
    // therefore covers both directions. It is connected after the initial setChecked(), which
    // would otherwise call setAddToLast() and reset the preset.
    connect(add, &QRadioButton::toggled, this, [this](bool on) {
        m_model->setAddToLast(on);
        refresh();
    });
}

void LiveRequestView::addPresetRow(QVBoxLayout *column)
{
    const LightroomLink::Settings &settings = m_model->settings;
    // The label may carry " (default)", so the bare preset name is kept as the item's data, and
    // both the handler below and refresh() go by the data, not the label.
    for (const QString &preset : settings.presets)
        m_preset->addItem(preset == settings.defaultPreset ? preset + QStringLiteral(" (default)") : preset, preset);
    m_preset->addItem(QStringLiteral("No preset"), QString());
    m_preset->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes from the user's choice and not from setCurrentIndex(), so refresh() can move
    // the pop-up without writing to the model again.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        m_model->preset = m_preset->itemData(index).toString();
        refresh();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Preset:")));
    row->addWidget(m_preset);
    row->addStretch();
    column->addLayout(row);
}

void LiveRequestView::addButtons(QVBoxLayout *column)
{
    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    // In a dialog a focused auto-default button takes over the Enter key; with this off, Enter
    // stays with Send.
    cancel->setAutoDefault(false);
    auto *send = FormLabels::named(new QPushButton(QStringLiteral("Send")), QStringLiteral("Send"));
    send->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(send, &QPushButton::clicked, this, [this] {
        // The send action may end this view with the sheet: keep it alive through both calls.
        const Action sendAction = m_send;
        m_close();
        sendAction();
    });
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(send);
    column->addLayout(row);
}

void LiveRequestView::refresh()
{
    // The last request keeps its own title, so the name field is hidden while adding to it. The
    // typed name stays in the model and counts again after switching back.
    m_name->setVisible(!m_model->addToLast());
    m_preset->setCurrentIndex(m_preset->findData(m_model->preset));
    m_note->setText(m_model->note());
}

void LiveRequestView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus is set from the event loop, once showing has finished. Passing m_name as the
    // context drops the call if the field is destroyed first.
    if (m_name->isVisible())
        QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}
