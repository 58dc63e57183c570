/*
 * Shows a camera with its owner, or asks for one when none is stored. Owners are kept by serial in
 * CameraOwners, and m_owner is this row's own text of it. An edit goes through typed, which stores
 * it and then calls the creator's callback; a change notification goes through ownersChanged. Both
 * end in showOwner, which brings the widgets in line.
 */
#include "Korvelo/IngestWindow/Cameras/CameraOwnerRow.h"

#include "Korvelo/IngestWindow/Cameras/CameraSheetRows.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Desktop/Notifications.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

QString CameraOwnerRow::caption(const QString &model, const QString &serial)
{
    const QString tail = CardScanner::tail(serial);
    const QString shown = model.isEmpty() ? QStringLiteral("Camera") : model;
    // A model "X" with tail "123" reads "X ·123"; without a tail the model stands alone.
    return tail.isEmpty() ? shown : shown + QStringLiteral(" ·") + tail;
}

CameraOwnerRow::CameraOwnerRow(const QString &model, const QString &serial, bool showLabel, std::function<void()> changed,
                               QWidget *parent)
    : QWidget(parent), m_serial(serial), m_showLabel(showLabel), m_changed(std::move(changed))
{
    CameraOwners::noteModel(serial, CameraOwners::shortModel(model));
    // An owner of only blanks (a hand-edited settings file) is no owner.
    m_owner = CameraOwners::name(serial).value_or(QString());
    if (CameraSheetRows::trimmed(m_owner).isEmpty())
        m_owner.clear();
    // Decided once, here: a known owner gets m_ownerText, an unknown one gets m_field and m_note.
    // showOwner relies on this to touch only widgets that exist, so m_known must not change later.
    m_known = !m_owner.isEmpty();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(34, 0, 0, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("camera-photo")).pixmap(16, 16));
    layout->addWidget(icon);
    auto *captionText = new QLabel(caption(model, serial));
    captionText->setTextFormat(Qt::PlainText);
    layout->addWidget(captionText);
    if (m_known) {
        m_ownerText = new QLabel;
        m_ownerText->setTextFormat(Qt::PlainText);
        m_ownerText->setAccessibleName(QStringLiteral("Owner"));
        layout->addWidget(m_ownerText);
    } else {
        m_field = new QLineEdit;
        m_field->setPlaceholderText(QStringLiteral("Whose camera?"));
        m_field->setAccessibleName(QStringLiteral("Whose camera?"));
        m_field->setFixedWidth(170);
        // textEdited fires for the user's edits but not for setText, so showOwner can fill the
        // field without coming back to typed.
        connect(m_field, &QLineEdit::textEdited, this, &CameraOwnerRow::typed);
        connect(m_field, &QLineEdit::returnPressed, this, [this] { typed(m_field->text()); });
        layout->addWidget(m_field);
        m_note = new QLabel;
        layout->addWidget(m_note);
    }
    layout->addStretch();
    showOwner();
    Notifications::center().observe(CameraOwners::changed, this, [this](const Notification &) { ownersChanged(); },
                                    Notifications::Delivery::MainThread);
}

void CameraOwnerRow::typed(const QString &text)
{
    m_owner = text;
    CameraOwners::set(m_serial, m_owner);
    showOwner();
    if (m_changed)
        m_changed();
}

// A change made elsewhere (the sheet, another window) shows at once; spaces typed around
// a name here stay as typed.
void CameraOwnerRow::ownersChanged()
{
    const QString stored = CameraOwners::name(m_serial).value_or(QString());
    // With "Sam" stored and "Sam " in the field the two count as equal, so the trailing space
    // survives while a longer name is being typed.
    if (stored != CameraSheetRows::trimmed(m_owner))
        m_owner = stored;
    showOwner();
}

void CameraOwnerRow::showOwner()
{
    if (m_known) {
        m_ownerText->setText(m_showLabel ? m_owner + QStringLiteral(" · ") + CameraOwners::label(m_serial) : m_owner);
        return;
    }
    // Setting the same text again would move the cursor to the end in the middle of an edit.
    if (m_field->text() != m_owner)
        m_field->setText(m_owner);
    if (CameraSheetRows::trimmed(m_owner).isEmpty()) {
        m_note->setText(QStringLiteral("New camera"));
        m_note->setStyleSheet(IngestTones::style(IngestTones::Tone::orange));
    } else {
        m_note->setText(m_showLabel ? CameraOwners::label(m_serial) : QString());
        m_note->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    }
}
