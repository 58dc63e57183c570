/*
 * Builds the e-mail form and keeps it in step with m_settings, the one copy of the choices that
 * the fields write to. Changes that affect other controls go through refresh(), which shows the
 * sender, the warning, the explanation and the buttons afresh. The account editor takes the form's
 * place while open and hands its account to accountEdited(). The credential is looked up through a
 * callback, so sending through the account stays blocked until the answer is in. confirm() saves
 * the settings, closes the view and passes them on.
 */
#include "Korvelo/DeliveryWindows/EmailView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/DeliveryWindows/DeliveryFields.h"
#include "Korvelo/DeliveryWindows/MailAccountView.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Delivery/MailSender.h"
#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Support/MailKeychain.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Row 0 of the sender list; the account's address, when there is one, is row 1. fromRow() and
// refresh() both rely on this order.
const QString mailApp = QStringLiteral("Your computer's mail app");

// The slider moves in hundredths of the JPEG quality.
constexpr int qualitySteps = 100;

QLabel *rowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedWidth(60);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Line breaks stay, unlike with QString::trimmed(). Text of nothing but spaces and tabs comes out
// empty, which is how hasWatermark() recognises a blank watermark.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text.at(first) == u' ' || text.at(first) == u'\t'))
        ++first;
    while (last > first && (text.at(last - 1) == u' ' || text.at(last - 1) == u'\t'))
        --last;
    return text.mid(first, last - first);
}

// "2 photos attached", or the warning that nothing is.
QString attachedText(int count)
{
    return count > 0 ? FormLabels::photoCount(count) + QStringLiteral(" attached") : QStringLiteral("No photos attached");
}

} // namespace

// The form has to exist before the lookup, because the lookup's answer calls refresh(), which
// touches its widgets. The refresh at the end fills the controls without waiting for that answer.
EmailView::EmailView(const EmailSettings &settings, const std::optional<MailAccount> &account, int count,
                     std::function<void()> close, Go go, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_account(account)
    , m_count(count)
    , m_close(std::move(close))
    , m_go(std::move(go))
{
    setAccessibleName(QStringLiteral("Send Photos via Email"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_form = form();
    column->addWidget(m_form);
    lookUpCredential();
    refresh();
}

// Reads the saved export job afresh on each call, so a watermark set up or removed meanwhile is
// noticed. Text that isn't blank is enough; a logo counts only while its file exists.
bool EmailView::hasWatermark()
{
    const Watermark watermark = ExportJob::saved().watermark;
    if (!trimmedOfSpacesAndTabs(watermark.text).isEmpty())
        return true;
    return watermark.logoPath && QFileInfo::exists(*watermark.logoPath);
}

// refresh() merely shows the box unticked when there is no watermark and leaves the stored choice
// alone. It is cleared here, so that neither the saved settings nor those handed to m_go ask for a
// watermark that can't be drawn.
void EmailView::keep()
{
    if (!hasWatermark())
        m_settings.watermark = false;
    m_settings.save(Defaults::standard());
}

// The saved choice can say "from the account" when no account is set up, so both are tested. Where
// this is true, m_account holds a value and may be dereferenced.
bool EmailView::sending() const
{
    return m_settings.fromAccount && m_account;
}

QWidget *EmailView::form()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(fromRow());

    m_to = FormLabels::named(new QLineEdit(m_settings.to), QStringLiteral("To"));
    m_to->setPlaceholderText(QStringLiteral("name@example.com, another@example.com"));
    // textEdited reports typing but not setText(), so filling the field from code doesn't come
    // back here. Each keystroke refreshes because Send depends on there being a recipient.
    connect(m_to, &QLineEdit::textEdited, this, [this](const QString &typed) {
        m_settings.to = typed;
        refresh();
    });
    m_subject = FormLabels::named(new QLineEdit(m_settings.subject), QStringLiteral("Subject"));
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString &typed) { m_settings.subject = typed; });
    for (const auto &[label, field] : {std::pair{QStringLiteral("To"), m_to}, std::pair{QStringLiteral("Subject"), m_subject}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(rowLabel(label));
        row->addWidget(field);
        column->addLayout(row);
    }

    m_body = FormLabels::named(new QPlainTextEdit(m_settings.body), QStringLiteral("Message"));
    m_body->setFixedHeight(70);
    m_body->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 40%); }"));
    // QPlainTextEdit has no signal for typing alone. Connecting after the stored text is in keeps
    // that text from counting as a change.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { m_settings.body = m_body->toPlainText(); });
    auto *messageRow = new QHBoxLayout;
    QLabel *messageLabel = rowLabel(QStringLiteral("Message"));
    messageLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    messageRow->addWidget(messageLabel, 0, Qt::AlignTop);
    messageRow->addWidget(m_body);
    column->addLayout(messageRow);
    column->addWidget(picturesRow());

    m_watermark = FormLabels::named(new QCheckBox, QStringLiteral("Watermark"));
    // A greyed box shows no tick whatever the stored choice is, so a change while it is disabled
    // must not overwrite that choice.
    connect(m_watermark, &QCheckBox::toggled, this, [this](bool on) {
        if (m_watermark->isEnabled())
            m_settings.watermark = on;
    });
    m_separate = FormLabels::named(new QCheckBox(QStringLiteral("A separate email for each photo")),
                                   QStringLiteral("A separate email for each photo"));
    m_separate->setChecked(m_settings.separate);
    connect(m_separate, &QCheckBox::toggled, this, [this](bool on) { m_settings.separate = on; });
    auto *options = new QHBoxLayout;
    options->addWidget(m_watermark);
    options->addWidget(m_separate);
    options->addStretch();
    column->addLayout(options);

    // These two texts are placeholders; refresh() sets the real ones and decides whether the
    // warning shows.
    m_warning = FormLabels::orange(FormLabels::caption(QStringLiteral("No app password"), form));
    m_explanation = FormLabels::secondary(FormLabels::caption(QStringLiteral("How it is sent"), form));
    column->addWidget(m_warning);
    column->addWidget(m_explanation);
    column->addWidget(buttonsRow());
    return form;
}

QWidget *EmailView::fromRow()
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(rowLabel(QStringLiteral("From")));
    m_from = FormLabels::named(new QComboBox, QStringLiteral("From"));
    m_from->setFixedWidth(260);
    connect(m_from, &QComboBox::currentIndexChanged, this, [this](int row) {
        m_settings.fromAccount = row == 1;
        refresh();
    });
    row->addWidget(m_from);
    m_editAccount = FormLabels::button(QString(), widget);
    connect(m_editAccount, &QPushButton::clicked, this, &EmailView::editAccount);
    row->addWidget(m_editAccount);
    row->addStretch();
    return widget;
}

QWidget *EmailView::picturesRow()
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Pictures, long edge")));
    m_longEdge = FormLabels::named(new QLineEdit(QLocale().toString(m_settings.longEdge)), QStringLiteral("Long edge"));
    m_longEdge->setFixedWidth(70);
    connect(m_longEdge, &QLineEdit::textEdited, this, [this](const QString &typed) {
        bool whole = false;
        // Reads the number as the user's locale writes it, matching how the field was filled:
        // "1,600" gives 1600 in US English. Text that is no whole number, such as an emptied
        // field, leaves the last good value in place.
        const int edge = QLocale().toInt(typed, &whole);
        if (whole)
            m_settings.longEdge = edge;
    });
    row->addWidget(m_longEdge);
    row->addWidget(new QLabel(QStringLiteral("px, quality")));
    m_quality = FormLabels::named(new QSlider(Qt::Horizontal), QStringLiteral("Quality"));
    m_quality->setFixedWidth(120);
    m_quality->setRange(40, qualitySteps);
    // Rounds because a product can fall just short of its whole number: 0.57 times 100 comes out
    // slightly under 57 and would be cut to 56. The slider is set before its signal is connected,
    // so showing the stored quality doesn't write it back.
    m_quality->setValue(int(std::lround(m_settings.quality * qualitySteps)));
    connect(m_quality, &QSlider::valueChanged, this,
            [this](int value) { m_settings.quality = double(value) / qualitySteps; });
    row->addWidget(m_quality);
    row->addStretch();
    return widget;
}

QWidget *EmailView::buttonsRow()
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *attached = FormLabels::label(QStringLiteral("Photos attached"), widget);
    attached->setText(attachedText(m_count));
    if (m_count > 0)
        FormLabels::secondary(attached);
    else
        FormLabels::orange(attached);
    row->addWidget(attached);
    row->addStretch();
    QPushButton *cancel = FormLabels::button(QStringLiteral("Cancel"), widget);
    cancel->setShortcut(Qt::Key_Escape);
    connect(cancel, &QPushButton::clicked, this, [this] { m_close(); });
    row->addWidget(cancel);
    // With no photos refresh() greys the main button, which leaves this one as the way to keep
    // what was changed. Cancel closes without saving.
    if (m_count == 0) {
        QPushButton *saveSettings = FormLabels::button(QStringLiteral("Save Settings"), widget);
        connect(saveSettings, &QPushButton::clicked, this, [this] {
            keep();
            m_close();
        });
        row->addWidget(saveSettings);
    }
    m_main = FormLabels::button(QString(), widget);
    m_main->setDefault(m_count > 0);
    connect(m_main, &QPushButton::clicked, this, &EmailView::confirm);
    row->addWidget(m_main);
    return widget;
}

void EmailView::confirm()
{
    // Runs before the copy is taken, since it may clear the watermark choice and the receiver must
    // get the same settings as were saved.
    keep();
    // The settings outlive the view, which closing may delete.
    const EmailSettings chosen = m_settings;
    // The callback is copied too, as m_go would go with the view. After m_close() nothing here
    // touches a member.
    const Go go = m_go;
    m_close();
    go(chosen);
}

void EmailView::editAccount()
{
    // One editor at a time. The form is hidden rather than destroyed, so what was typed in it is
    // still there when the editor closes.
    if (m_editor)
        return;
    m_editor = new MailAccountView(m_account, [this](const std::optional<MailAccount> &account) { accountEdited(account); });
    m_form->hide();
    layout()->addWidget(m_editor);
    m_editor->show();
}

void EmailView::accountEdited(const std::optional<MailAccount> &account)
{
    m_account = account;
    // An account that was just set up becomes the sender at once; with none, the form goes back to
    // the mail app.
    m_settings.fromAccount = account.has_value();
    // The editor is still on the stack of its own button's click.
    m_editor->hide();
    m_editor->deleteLater();
    // Cleared by hand because the deletion comes later, and until then editAccount() would take
    // the old editor for an open one.
    m_editor = nullptr;
    m_form->show();
    lookUpCredential();
    refresh();
}

void EmailView::lookUpCredential()
{
    // Empty means not known yet, as distinct from false for none stored. Resetting first keeps the
    // previous account's answer from being applied to the new one.
    m_hasCredential.reset();
    if (!m_account)
        return;
    // The view may be closed before the answer arrives; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<EmailView> self(this);
    const MailAccount account = *m_account;
    const auto found = [self, account](std::optional<QString> credential) {
        // The editor may have handed back another account meanwhile.
        if (!self || self->m_account != account)
            return;
        // An absent and an empty credential both count as none. Just this yes or no is kept, not
        // the credential itself.
        self->m_hasCredential = !credential.value_or(QString()).isEmpty();
        self->refresh();
    };
    // An account with Google sign-in is checked for its refresh token, any other for its mail
    // password; both answers go to the same callback.
    if (account.usesGoogleSignIn())
        GoogleKeychain::refreshToken(account.address, found);
    else
        MailKeychain::password(account.address, found);
}

// May be called at any time once the form is built. It writes to the controls but not to
// m_settings, which is why the signals of the sender list and the watermark box are held back
// while they are filled.
void EmailView::refresh()
{
    {
        // Unblocked, clear() would report row -1, which sets fromAccount to false and calls
        // refresh() again, losing the user's choice before the right row is selected.
        const QSignalBlocker quiet(m_from);
        m_from->clear();
        m_from->addItem(mailApp);
        if (m_account)
            m_from->addItem(m_account->address);
        m_from->setCurrentIndex(sending() ? 1 : 0);
    }
    DeliveryFields::showButtonText(m_editAccount,
                                   m_account ? QStringLiteral("Edit…") : QStringLiteral("Set Up Gmail…"));
    DeliveryFields::showText(m_to, m_settings.to);

    const bool watermarkReady = hasWatermark();
    {
        const QSignalBlocker quiet(m_watermark);
        GreyedReason::enable(*m_watermark, watermarkReady, QStringLiteral("Set up a watermark in Export first."));
        m_watermark->setChecked(watermarkReady && m_settings.watermark);
        m_watermark->setText(watermarkReady ? QStringLiteral("Watermark (as set in Export)")
                                            : QStringLiteral("Watermark (set one up in Export first)"));
    }

    // An empty optional equals neither false nor true. While the lookup is pending, the warning
    // therefore stays hidden here, and the test for true below still keeps Send from being ready.
    const bool missingCredential = sending() && m_hasCredential == false;
    m_warning->setVisible(missingCredential);
    if (m_account)
        m_warning->setText(m_account->address
                           + QStringLiteral(" has no app password saved on this computer yet, so nothing can be sent. "
                                            "Click Edit…, paste the app password, then Send Test Email."));
    m_explanation->setText(
        sending() ? QStringLiteral("Sent from ") + m_account->address
                        + QStringLiteral(" as soon as the pictures are ready. More than about 16 MB of pictures goes as "
                                         "several emails, numbered in the subject. Variables work in the subject and "
                                         "message.")
                  : QStringLiteral("Opens a new message in your mail app with the pictures attached; nothing is sent "
                                   "until you press Send there. Variables work in the subject and message."));

    DeliveryFields::showButtonText(m_main, sending() ? QStringLiteral("Send") : QStringLiteral("Make Email"));
    // The mail app needs nothing more, since recipients can be added there. The account needs at
    // least one recipient and a credential known to be stored.
    const bool ready = !sending() || (!MailSender::recipients(m_settings.to).isEmpty() && m_hasCredential == true);
    // The lack of photos comes first, as it blocks both ways of sending. With 0 photos and no
    // recipient, the reason given is to choose photos.
    GreyedReason::enable(*m_main, m_count == 0 ? std::optional(QStringLiteral("Choose the photos to send first."))
                                  : !ready      ? std::optional(QStringLiteral("Type whom to send them to, and save the "
                                                                               "account's app password, first."))
                                                : std::nullopt);
}
