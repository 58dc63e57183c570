/*
 * Builds the print form and keeps one copy of the settings in step with it. Each control is filled
 * from m_settings first and connected only at the end of the constructor, so filling the form
 * writes nothing back; after that each change goes straight into m_settings. Cancel just calls the
 * close callback, while confirm() saves the copy, closes and then starts the print.
 */
#include "Korvelo/Output/PrintSettingsView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Platform/Settings/Defaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One width for the titles of the labelled rows, so that their fields start at the same left edge.
constexpr int labelWidth = 60;

QSpinBox *stepper(const QString &name, int value, int lowest, int highest)
{
    auto *box = FormLabels::named(new QSpinBox, name);
    box->setPrefix(name + QStringLiteral(": "));
    // The range goes in before the value: a spin box starts with 0 to 99 and cuts a value to the
    // range it has at that moment.
    box->setRange(lowest, highest);
    box->setValue(value);
    return box;
}

QLineEdit *textField(const QString &name, const QString &text)
{
    return FormLabels::named(new QLineEdit(text), name);
}

QHBoxLayout *labelledRow(const QString &label, QWidget *field)
{
    auto *title = new QLabel(label);
    title->setFixedWidth(labelWidth);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setBuddy(field);
    auto *row = new QHBoxLayout;
    row->addWidget(title);
    row->addWidget(field, 1);
    return row;
}

QPushButton *segment(const QString &title)
{
    auto *button = FormLabels::named(new QPushButton(title), title);
    button->setCheckable(true);
    // In a dialog an auto-default button takes over the Return key while it has the focus; with
    // that off, Return stays with the Print button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

PrintSettingsView::PrintSettingsView(const PrintSettings &settings, qsizetype count, Close close, Go go,
                                     QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_close(std::move(close))
    , m_go(std::move(go))
    , m_steppers(new QWidget)
{
    setAccessibleName(QStringLiteral("Print"));
    auto *sheet = segment(QStringLiteral("Contact Sheet"));
    auto *proofs = segment(QStringLiteral("Proofs (one per page)"));
    auto *layouts = new QButtonGroup(this);
    layouts->addButton(sheet);
    layouts->addButton(proofs);
    (m_settings.proofs ? proofs : sheet)->setChecked(true);
    auto *picker = new QHBoxLayout;
    picker->setSpacing(0);
    picker->addWidget(sheet);
    picker->addWidget(proofs);
    picker->addStretch();

    auto *columns = stepper(QStringLiteral("Columns"), m_settings.columns, PrintSettings::minColumns,
                            PrintSettings::maxColumns);
    auto *rows = stepper(QStringLiteral("Rows"), m_settings.rows, PrintSettings::minRows, PrintSettings::maxRows);
    auto *steppers = new QHBoxLayout(m_steppers);
    steppers->setContentsMargins(0, 0, 0, 0);
    steppers->addWidget(columns);
    steppers->addWidget(rows);
    steppers->addStretch();
    m_steppers->setVisible(!m_settings.proofs);

    auto *caption = textField(QStringLiteral("Caption"), m_settings.caption);
    // The token goes to the end of the text, wherever the cursor is. setText() emits textChanged,
    // so the handler connected below carries the longer caption into m_settings as if it had been
    // typed.
    auto *variables =
        new VariablesMenu([caption](const QString &token) { caption->setText(caption->text() + token); });
    auto *captionRow = labelledRow(QStringLiteral("Caption"), caption);
    captionRow->addWidget(variables);
    auto *header = textField(QStringLiteral("Header"), m_settings.header);
    auto *footer = textField(QStringLiteral("Footer"), m_settings.footer);
    auto *crops = FormLabels::named(new QCheckBox(QStringLiteral("Apply crops")), QStringLiteral("Apply crops"));
    crops->setChecked(m_settings.applyCrop);

    auto *help = FormLabels::frozenSecondary(new QLabel(
        QStringLiteral("{page} is the page number. The system Print dialog follows, where you can also save a PDF.")));
    // Scaled from the label's own font: 10 points become 8.5.
    QFont small = help->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    help->setFont(small);
    help->setWordWrap(true);

    auto *countLabel = FormLabels::frozenSecondary(FormLabels::named(new QLabel(QStringLiteral("%1 photos").arg(count)),
                                                                     QStringLiteral("Photos to print")));
    auto *cancel = FormLabels::named(new QPushButton(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setAutoDefault(false);
    auto *print = FormLabels::named(new QPushButton(QStringLiteral("Print\u2026")), QStringLiteral("Print"));
    print->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(countLabel);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(print);

    // This layout belongs to the view, so the widgets added to it, those in nested rows included,
    // become the view's children and are deleted with it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addLayout(picker);
    column->addWidget(m_steppers);
    column->addLayout(captionRow);
    column->addLayout(labelledRow(QStringLiteral("Header"), header));
    column->addLayout(labelledRow(QStringLiteral("Footer"), footer));
    column->addWidget(crops);
    column->addWidget(help);
    column->addStretch();
    column->addLayout(buttons);

    // The button group is exclusive, so listening to one button is enough: choosing the contact
    // sheet toggles this one off. The hidden steppers keep their values, so switching to proofs
    // and back gives the same grid.
    connect(proofs, &QPushButton::toggled, this, [this](bool on) {
        m_settings.proofs = on;
        m_steppers->setVisible(!on);
    });
    connect(columns, &QSpinBox::valueChanged, this, [this](int value) { m_settings.columns = value; });
    connect(rows, &QSpinBox::valueChanged, this, [this](int value) { m_settings.rows = value; });
    connect(caption, &QLineEdit::textChanged, this, [this](const QString &text) { m_settings.caption = text; });
    connect(header, &QLineEdit::textChanged, this, [this](const QString &text) { m_settings.header = text; });
    connect(footer, &QLineEdit::textChanged, this, [this](const QString &text) { m_settings.footer = text; });
    connect(crops, &QCheckBox::toggled, this, [this](bool on) { m_settings.applyCrop = on; });
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    connect(print, &QPushButton::clicked, this, &PrintSettingsView::confirm);
}

void PrintSettingsView::confirm()
{
    // The close callback could delete this view, so the settings and the go callback are copied to
    // locals first and no member is used after m_close(). Saving comes before both, so the choice
    // is kept even when the print that follows is given up.
    const PrintSettings chosen = m_settings;
    chosen.save(Defaults::standard());
    const Go go = m_go;
    m_close();
    go(chosen);
}
