/*
 * Builds the dialog that edits the camera rows, one line for each, and passes every edit straight
 * to m_rows, so the rows and not the widgets hold what will be saved. A typed owner can change the
 * row's letter, so the line's picker is refilled from the rows after each keystroke. Saving first
 * asks the rows for a clash and writes to the store only when there is none. Lines find their row
 * by serial number, never by position.
 */
#include "Korvelo/IngestWindow/Cameras/CamerasView.h"

#include "Korvelo/IngestWindow/Cameras/CameraOwnerRow.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Settings/Defaults.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Gives an empty string when the camera has no model on record or the record is not text; the
// caption has its own word for that case.
QString modelOf(const QString &serial)
{
    const QVariantMap models = Defaults::standard().dictionaryValue(CameraOwners::modelsKey).value_or(QVariantMap());
    const QVariant model = models.value(serial);
    return model.typeId() == QMetaType::QString ? model.toString() : QString();
}

// The label is made without a parent; the layout it is added to hands it to the dialog, which then
// owns it.
QLabel *wrapped(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

} // namespace

CamerasView::CamerasView(QWidget *parent) : QDialog(parent), m_rows(CameraSheetRows::load())
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Cameras"));
    setAccessibleName(QStringLiteral("Cameras"));
    resize(600, 440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(QStringLiteral("Cameras"));
    heading->setStyleSheet(QStringLiteral("font-weight: 600"));
    layout->addWidget(heading);
    layout->addWidget(wrapped(QStringLiteral("Known by serial number. A photographer's first camera is Camera A, the next "
                                             "Camera B. Changes apply from the next card; folders already made keep their names."),
                              IngestTones::style(IngestTones::Tone::secondary) + QStringLiteral("; font-size: small")));
    if (m_rows.rows().isEmpty()) {
        layout->addWidget(wrapped(QStringLiteral("No cameras yet: each one is named the first time its card goes in."),
                                  IngestTones::style(IngestTones::Tone::secondary)));
        layout->addStretch();
    } else {
        auto *list = new QWidget;
        auto *lines = new QVBoxLayout(list);
        for (const CameraSheetRows::Row &row : m_rows.rows())
            lines->addWidget(rowLine(row));
        // The stretch takes the spare height, so a few rows stay together at the top instead of
        // spreading over the scroll area.
        lines->addStretch();
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(list);
        layout->addWidget(scroll, 1);
    }
    // Made empty and hidden, so it takes no room in the layout until save has a clash to show.
    m_note = wrapped({}, IngestTones::style(IngestTones::Tone::orange) + QStringLiteral("; font-size: small"));
    m_note->hide();
    layout->addWidget(m_note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &CamerasView::save);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
}

// Builds one line and connects its editors. The handlers outlive the `row` reference, so they
// capture a copy of the serial number and look the row up again at each edit.
QWidget *CamerasView::rowLine(const CameraSheetRows::Row &row)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setSpacing(10);
    auto *caption = new QLabel(CameraOwnerRow::caption(modelOf(row.id), row.id));
    caption->setTextFormat(Qt::PlainText);
    caption->setFixedWidth(150);
    auto *owner = new QLineEdit(row.owner);
    owner->setPlaceholderText(QStringLiteral("Photographer"));
    owner->setAccessibleName(QStringLiteral("Photographer"));
    owner->setFixedWidth(170);
    auto *letter = new QComboBox;
    letter->setAccessibleName(QStringLiteral("Camera letter"));
    fillLetters(letter, row.id);
    const QString serial = row.id;
    // textEdited comes only from the user's typing, not from setText. The owner must be set before
    // the picker is filled, because setOwner may move the row to another letter and the number of
    // letters offered depends on the owner.
    connect(owner, &QLineEdit::textEdited, this, [this, serial, letter](const QString &text) {
        m_rows.setOwner(serial, text);
        fillLetters(letter, serial);
    });
    // activated is sent only when the user picks an entry, so filling the picker from code never
    // writes a label back to the rows.
    connect(letter, &QComboBox::activated, this, [this, serial, letter] { m_rows.setLabel(serial, letter->currentData().toString()); });
    layout->addWidget(caption);
    layout->addWidget(owner);
    layout->addWidget(letter);
    layout->addStretch();
    return line;
}

// A label outside Camera A to Camera Z is listed first, so the picker never claims the
// camera has a letter it doesn't.
void CamerasView::fillLetters(QComboBox *picker, const QString &serial)
{
    // The row is searched for afresh because its owner or label may have changed since the line
    // was built; an unknown serial number leaves the picker as it was.
    const auto row = std::find_if(m_rows.rows().cbegin(), m_rows.rows().cend(),
                                  [&](const CameraSheetRows::Row &r) { return r.id == serial; });
    if (row == m_rows.rows().cend())
        return;
    // Clearing and refilling moves the current index several times; blocking the signals keeps
    // those passing states from reaching a listener.
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (const QString &letter : m_rows.letterChoices(*row))
        picker->addItem(QStringLiteral("Camera ") + letter, QStringLiteral("Camera ") + letter);
    // A stored label such as "Camera 1" is not among the choices, so findData gives -1 and the
    // label is put in at index 0 and selected.
    int index = picker->findData(row->label);
    if (index < 0) {
        picker->insertItem(0, row->label, row->label);
        index = 0;
    }
    picker->setCurrentIndex(index);
}

// On a clash nothing is stored, not even the rows that are in order, and the edits stay in place
// to be corrected.
void CamerasView::save()
{
    if (const auto clash = m_rows.clash()) {
        m_note->setText(*clash);
        m_note->show();
        return;
    }
    m_rows.store();
    accept();
}
