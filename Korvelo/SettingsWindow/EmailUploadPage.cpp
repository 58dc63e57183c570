#include "Korvelo/SettingsWindow/EmailUploadPage.h"

#include "Korvelo/SettingsWindow/SettingMark.h"
#include "Korvelo/SheetChrome/BarSymbols.h"
#include "Korvelo/SettingsWindow/SettingsControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, const QString &anchor)
{
    auto *label = new QLabel(text);
    label->setAccessibleName(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    SettingMark::anchor(label, anchor);
    return label;
}

QLabel *secondary(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAccessibleName(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Takes a part of the page away; later, since it may be the sender of the click being
// handled.
void retire(QPointer<QWidget> &part)
{
    if (part) {
        part->hide();
        part->deleteLater();
    }
    part = nullptr;
}

QString shortcut(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

} // namespace

EmailUploadPage::EmailUploadPage(QWidget *parent)
    : QWidget(parent)
    , m_account(MailAccount::saved())
    , m_accountArea(new QVBoxLayout)
{
    setAccessibleName(tr("Email and upload settings"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addWidget(heading(tr("Email account"), QStringLiteral("mail")));
    m_accountArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_accountArea);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(heading(tr("Upload connections"), QStringLiteral("upload")));
    if (makeUploadConnections)
        column->addWidget(makeUploadConnections());
    column->addWidget(SettingsControls::caption(
        tr("Used by File › Upload… (%1) and FTP Photos As… (%2).")
            .arg(shortcut(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::Key_U),
                 shortcut(Qt::ControlModifier | Qt::Key_U))));
    column->addStretch();
    showSummary();
}

QString EmailUploadPage::providerLabel(const MailAccount &account)
{
    switch (account.provider) {
    case MailAccount::Provider::gmail:
        return account.googleSignIn.value_or(false) ? tr("Gmail, signed in with Google") : tr("Gmail");
    case MailAccount::Provider::icloud: return tr("iCloud Mail");
    case MailAccount::Provider::other: break;
    }
    return tr("Other");
}

QWidget *EmailUploadPage::summary()
{
    auto *widget = new QWidget;
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    if (m_account) {
        auto *envelope = new QLabel;
        envelope->setPixmap(BarSymbols::tinted(QStringLiteral("envelope.fill"), QSizeF(16, 16),
                                               palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
        envelope->setAccessibleName(tr("Mail account"));
        row->addWidget(envelope);
        auto *address = new QLabel(m_account->address);
        address->setAccessibleName(m_account->address);
        row->addWidget(address);
        row->addWidget(secondary(providerLabel(*m_account)));
    } else {
        row->addWidget(secondary(tr("None yet: Email Photos opens a message in your computer's mail app.")));
    }
    row->addStretch();
    auto *button = new QPushButton(m_account ? tr("Change…") : tr("Set Up…"));
    button->setAccessibleName(button->text());
    button->setEnabled(bool(makeAccountEditor));
    connect(button, &QPushButton::clicked, this, &EmailUploadPage::edit);
    row->addWidget(button);
    column->addLayout(row);
    column->addWidget(SettingsControls::caption(
        tr("Used by File › Email Photos when “From” is this account. Passwords are kept in the keyring.")));
    return widget;
}

void EmailUploadPage::showSummary()
{
    retire(m_summary);
    m_summary = summary();
    m_accountArea->addWidget(m_summary);
}

void EmailUploadPage::edit()
{
    if (!makeAccountEditor || m_editor)
        return;
    m_editor = makeAccountEditor(m_account, [this](const std::optional<MailAccount> &account) { editorDone(account); });
    retire(m_summary);
    m_accountArea->addWidget(m_editor);
}

void EmailUploadPage::editorDone(const std::optional<MailAccount> &account)
{
    m_account = account;
    // The editor may still be on the stack of its own button's click.
    retire(m_editor);
    showSummary();
}
