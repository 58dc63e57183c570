/*
 * Shows the mail account model as a form and passes the user's edits and button presses to it.
 * Each `changed` from the model runs refresh(), which writes the model's state back into the
 * widgets and decides which rows, notes and buttons are seen. The Google client ID and secret are
 * the exception: they live only in their fields until Keep Client hands them over. When the model
 * emits `finished`, the view calls the `done` it was given and does nothing more.
 */
#include "Korvelo/DeliveryWindows/MailAccountView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/DeliveryWindows/DeliveryFields.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Shown only on the Google path. It has to stay true to the access that the sign-in asks for.
const QString googleNote = QStringLiteral(
    "Google asks you to let Korvelo send email as you. It can only send: it can't read your mail. You can take that "
    "back any time at myaccount.google.com/permissions.");

// A flat button that looks like a link, at 85% of the button font: 10 points become 8.5. It has no
// parent until the caller's layout takes it in.
QPushButton *link(const QString &title)
{
    QPushButton *button = FormLabels::button(title, nullptr);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    button->setFont(font);
    button->setForegroundRole(QPalette::Link);
    return button;
}

// Adding rows to an empty combo box selects the first one. Callers connect only after this
// returns, so that selection never reaches the model as a choice.
QComboBox *picker(const QString &name, const QStringList &rows)
{
    auto *combo = FormLabels::named(new QComboBox, name);
    combo->addItems(rows);
    return combo;
}

// currentIndexChanged also fires when code changes the row, so it is blocked here; otherwise
// refresh() would send the model's own value back to it as an edit.
void showChoice(QComboBox *combo, int row)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(row);
}

} // namespace

MailAccountView::MailAccountView(const std::optional<MailAccount> &account, Done done, QWidget *parent)
    : QWidget(parent)
    , m_model(new MailAccountModel(account, this))
    , m_done(std::move(done))
    , m_form(new QFormLayout)
{
    setAccessibleName(QStringLiteral("Send From"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *title = FormLabels::label(QStringLiteral("Send From"), this);
    title->setText(QStringLiteral("Send From"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    QStringList providers;
    for (MailAccount::Provider provider : MailAccount::allProviders())
        providers.append(MailAccount::toString(provider));
    m_provider = picker(QStringLiteral("Account"), providers);
    // The rows were added in allProviders() order, so a row number is an index into that list,
    // here and the other way round in refresh().
    connect(m_provider, &QComboBox::currentIndexChanged, this,
            [this](int row) { m_model->setProvider(MailAccount::allProviders().at(row)); });
    m_form->addRow(QStringLiteral("Account"), m_provider);
    m_name = field(QStringLiteral("Your name"), [this](const QString &typed) { m_model->setName(typed); });
    m_name->setPlaceholderText(QStringLiteral("Anna Berg"));
    m_form->addRow(QStringLiteral("Your name"), m_name);
    m_form->addRow(QStringLiteral("Gmail"), googleRow());
    m_clientNote = FormLabels::secondary(FormLabels::caption(QStringLiteral("About the Google client"), this));
    m_clientNote->setWordWrap(true);
    m_form->addRow(QString(), m_clientNote);
    // The model doesn't hold this text, so typing only calls refresh(), which decides anew whether
    // Keep Client can be pressed.
    m_clientID = field(QStringLiteral("Google client ID"), [this](const QString &) { refresh(); });
    m_form->addRow(QStringLiteral("Google client ID"), m_clientID);
    m_form->addRow(QStringLiteral("Client secret"), googleClientRow());
    m_address = field(QStringLiteral("Email address"), [this](const QString &typed) { m_model->setAddress(typed); });
    m_form->addRow(QStringLiteral("Email address"), m_address);
    m_password = field(QStringLiteral("Password"), [this](const QString &typed) { m_model->setPassword(typed); });
    m_password->setEchoMode(QLineEdit::Password);
    m_form->addRow(QStringLiteral("Password"), m_password);
    m_host = field(QStringLiteral("Outgoing server"), [this](const QString &typed) { m_model->setHost(typed); });
    m_host->setPlaceholderText(QStringLiteral("smtp.example.com"));
    m_form->addRow(QStringLiteral("Outgoing server"), m_host);
    m_port = field(QStringLiteral("Port"), [this](const QString &typed) {
        bool whole = false;
        const int port = typed.toInt(&whole);
        // An emptied field gives no number, so the model keeps the port it had rather than taking
        // 0.
        if (whole)
            m_model->setPort(port);
    });
    auto *ports = new QIntValidator(0, DeliveryFields::highestPort, m_port);
    // Digits only: a grouping separator would make "1,025" a different port.
    QLocale plain;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    ports->setLocale(plain);
    m_port->setValidator(ports);
    m_form->addRow(QStringLiteral("Port"), m_port);
    m_security = picker(QStringLiteral("Security"), {MailAccount::toString(MailAccount::Security::ssl),
                                                     MailAccount::toString(MailAccount::Security::starttls)});
    // Row 0 is SSL and row 1 STARTTLS, the order the picker was filled in; refresh() maps them
    // back the same way.
    connect(m_security, &QComboBox::currentIndexChanged, this, [this](int row) {
        m_model->setSecurity(row == 0 ? MailAccount::Security::ssl : MailAccount::Security::starttls);
    });
    m_form->addRow(QStringLiteral("Security"), m_security);
    column->addLayout(m_form);
    column->addWidget(notes());
    m_result = FormLabels::caption(QStringLiteral("Result"), this);
    column->addWidget(m_result);
    column->addStretch();
    column->addWidget(buttons());

    // Connected only now that the rows, notes and buttons exist, because refresh() uses them
    // without checking.
    connect(m_model, &MailAccountModel::changed, this, &MailAccountView::refresh);
    connect(m_model, &MailAccountModel::signInFinished, this, &MailAccountView::cameBack);
    // Callers retire the view from inside `done`, so nothing of it is touched after the call.
    connect(m_model, &MailAccountModel::finished, this, [this](const std::optional<MailAccount> &ended) {
        if (m_done)
            m_done(ended);
    });
    // Draws the starting state, with whatever the model knows by now; later keyring answers arrive
    // through `changed`.
    refresh();
}

// textEdited fires for the user's typing but not for text set by code, so refresh() can fill a
// field without that counting as an edit. For the password this matters most: an edit there makes
// the model ignore the stored one.
QLineEdit *MailAccountView::field(const QString &name, const std::function<void(const QString &)> &apply)
{
    auto *edit = FormLabels::named(new QLineEdit, name);
    connect(edit, &QLineEdit::textEdited, this, apply);
    return edit;
}

// Holds the parts for three states, of which refresh() shows one at a time: signed in has the
// address and Sign Out, waiting has the note and Cancel Sign-in, and otherwise there is Sign in
// with Google alone.
QWidget *MailAccountView::googleRow()
{
    m_googleRow = new QWidget;
    auto *row = new QHBoxLayout(m_googleRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_signedInAddress = FormLabels::label(QStringLiteral("Signed-in address"), m_googleRow);
    m_waiting = FormLabels::secondary(FormLabels::label(QStringLiteral("Waiting for Google"), m_googleRow));
    m_waiting->setText(QStringLiteral("Waiting for Google in your browser…"));
    m_signIn = FormLabels::button(QStringLiteral("Sign in with Google"), m_googleRow);
    m_signOut = FormLabels::button(QStringLiteral("Sign Out"), m_googleRow);
    m_cancelSignIn = FormLabels::button(QStringLiteral("Cancel Sign-in"), m_googleRow);
    connect(m_signIn, &QPushButton::clicked, m_model, &MailAccountModel::signIn);
    connect(m_signOut, &QPushButton::clicked, m_model, &MailAccountModel::signOut);
    connect(m_cancelSignIn, &QPushButton::clicked, m_model, &MailAccountModel::cancelSignIn);
    // The casts give the list a single element type; the loop can't deduce one from a mix of label
    // and button pointers.
    for (QWidget *part : {static_cast<QWidget *>(m_signedInAddress), static_cast<QWidget *>(m_waiting),
                          static_cast<QWidget *>(m_signIn), static_cast<QWidget *>(m_signOut),
                          static_cast<QWidget *>(m_cancelSignIn)})
        row->addWidget(part);
    row->addStretch();
    return m_googleRow;
}

// The secret shares its row with Keep Client. Both texts are read at the press and go to the model
// as typed, which trims them.
QWidget *MailAccountView::googleClientRow()
{
    m_clientSecretRow = new QWidget;
    auto *row = new QHBoxLayout(m_clientSecretRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_clientSecret = field(QStringLiteral("Client secret"), [this](const QString &) { refresh(); });
    m_clientSecret->setEchoMode(QLineEdit::Password);
    m_keepClient = FormLabels::button(QStringLiteral("Keep Client"), m_clientSecretRow);
    connect(m_keepClient, &QPushButton::clicked, this,
            [this] { m_model->keepGoogleClient(m_clientID->text(), m_clientSecret->text()); });
    row->addWidget(m_clientSecret, 1);
    row->addWidget(m_keepClient);
    return m_clientSecretRow;
}

// Stacks the texts of both paths: the Google note with its way over to app passwords, then the
// app-password help with its page and the way back. refresh() hides the set that doesn't apply.
QWidget *MailAccountView::notes()
{
    auto *notes = new QWidget;
    auto *column = new QVBoxLayout(notes);
    column->setContentsMargins(0, 0, 0, 0);
    m_googleNote = FormLabels::secondary(FormLabels::caption(QStringLiteral("About Google sign-in"), notes));
    m_googleNote->setText(googleNote);
    column->addWidget(m_googleNote);
    m_appPasswordInstead = link(QStringLiteral("Use an app password instead"));
    connect(m_appPasswordInstead, &QPushButton::clicked, m_model, &MailAccountModel::useAppPasswordInstead);
    column->addWidget(m_appPasswordInstead, 0, Qt::AlignLeft);
    auto *helpRow = new QHBoxLayout;
    m_help = FormLabels::secondary(FormLabels::caption(QStringLiteral("About app passwords"), notes));
    helpRow->addWidget(m_help, 1, Qt::AlignTop);
    m_open = link(QStringLiteral("Open"));
    // The page is looked up at the press, so it belongs to the provider chosen then. A provider
    // without a page opens nothing.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const std::optional<QUrl> page = MailAccountModel::help(m_model->account().provider).link)
            QDesktopServices::openUrl(*page);
    });
    helpRow->addWidget(m_open, 0, Qt::AlignTop);
    // Until this call the row belongs to no widget and Open has no parent; adding it to the column
    // puts both under `notes`.
    column->addLayout(helpRow);
    m_googleInstead = link(QStringLiteral("Sign in with Google instead"));
    connect(m_googleInstead, &QPushButton::clicked, m_model, &MailAccountModel::signInWithGoogleInstead);
    column->addWidget(m_googleInstead, 0, Qt::AlignLeft);
    return notes;
}

QWidget *MailAccountView::buttons()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_remove = FormLabels::button(QStringLiteral("Remove Account"), bar);
    m_test = FormLabels::button(QStringLiteral("Send Test Email"), bar);
    // Needs no member, unlike the other three, because refresh() never changes it: leaving is
    // possible in every state.
    auto *cancel = FormLabels::button(QStringLiteral("Cancel"), bar);
    cancel->setShortcut(Qt::Key_Escape);
    m_save = FormLabels::button(QStringLiteral("Save"), bar);
    m_save->setDefault(true);
    connect(m_remove, &QPushButton::clicked, m_model, &MailAccountModel::removeAccount);
    connect(m_test, &QPushButton::clicked, m_model, &MailAccountModel::test);
    connect(cancel, &QPushButton::clicked, m_model, &MailAccountModel::cancel);
    connect(m_save, &QPushButton::clicked, m_model, &MailAccountModel::save);
    row->addWidget(m_remove);
    row->addStretch();
    row->addWidget(m_test);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return bar;
}

// Runs on each model change, so also after each key typed into a model field, and directly while
// the client fields are typed in. It only reads the model; an edit from here would emit `changed`
// and call it again.
void MailAccountView::refresh()
{
    const MailAccount &account = m_model->account();
    const bool google = m_model->google();
    const bool signedIn = m_model->signedIn();
    const bool other = account.provider == MailAccount::Provider::other;
    showChoice(m_provider, int(MailAccount::allProviders().indexOf(account.provider)));
    DeliveryFields::showText(m_name, account.name);
    DeliveryFields::showText(m_address, account.address);
    DeliveryFields::showText(m_password, m_model->password());
    DeliveryFields::showText(m_host, account.host);
    DeliveryFields::showText(m_port, QString::number(account.port));
    showChoice(m_security, account.security == MailAccount::Security::ssl ? 0 : 1);

    // Hiding a form row takes its label along, which hiding the widget alone would not be sure to
    // do.
    m_form->setRowVisible(m_googleRow, google);
    m_signedInAddress->setText(account.address);
    m_signedInAddress->setVisible(signedIn);
    m_signOut->setVisible(signedIn);
    m_waiting->setVisible(!signedIn && m_model->signingIn());
    m_cancelSignIn->setVisible(!signedIn && m_model->signingIn());
    m_signIn->setVisible(!signedIn && !m_model->signingIn());
    // One reason serves three places: it greys the button, explains it in the tooltip and fills
    // the note above the client fields.
    const std::optional<QString> unavailable = m_model->signInUnavailable();
    m_signIn->setEnabled(!unavailable);
    m_signIn->setToolTip(unavailable.value_or(QString()));
    m_clientNote->setText(unavailable.value_or(QString()));
    m_form->setRowVisible(m_clientNote, google && unavailable.has_value());
    // These stay visible after a client is kept, until the user is signed in, so another client
    // can be entered in its place.
    for (QWidget *row : {static_cast<QWidget *>(m_clientID), m_clientSecretRow})
        m_form->setRowVisible(row, google && !signedIn);
    // The same conditions under which keepGoogleClient() ignores a press, so the button is never
    // live without effect. The two have to change together.
    m_keepClient->setEnabled(!m_model->keepingGoogleClient() && !m_clientID->text().trimmed().isEmpty()
                             && !m_clientSecret->text().trimmed().isEmpty());
    // On the Google path the address comes from the sign-in and no password is needed, so neither
    // is asked for.
    m_form->setRowVisible(m_address, !google);
    m_form->setRowVisible(m_password, !google);
    const QString passwordLabel = other ? QStringLiteral("Password") : QStringLiteral("App password");
    // The form made this label itself when the row was added, so it has to be looked up. Gmail and
    // iCloud ask for an app password, the other provider for a plain one; the accessible name
    // follows, so a screen reader says what the label shows.
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_password)))
        label->setText(passwordLabel);
    m_password->setAccessibleName(passwordLabel);
    m_address->setPlaceholderText(account.provider == MailAccount::Provider::gmail ? QStringLiteral("you@gmail.com")
                                                                                  : QStringLiteral("you@example.com"));
    // Gmail and iCloud don't ask for server details. Picking another provider doesn't clear the
    // values, so they are back when the rows are.
    for (QWidget *row : {static_cast<QWidget *>(m_host), static_cast<QWidget *>(m_port),
                         static_cast<QWidget *>(m_security)})
        m_form->setRowVisible(row, other);

    const MailAccountModel::Help help = MailAccountModel::help(account.provider);
    m_googleNote->setVisible(google);
    m_appPasswordInstead->setVisible(google && !signedIn);
    m_help->setText(help.text);
    m_help->setVisible(!google);
    m_open->setVisible(!google && help.link.has_value());
    m_googleInstead->setVisible(!google && account.provider == MailAccount::Provider::gmail);

    const std::optional<MailAccountModel::Outcome> &result = m_model->result();
    m_result->setVisible(result.has_value());
    if (result) {
        m_result->setText(result->text);
        QPalette palette = m_result->palette();
        // Green for success, orange for failure. The colour is set each time, since the same label
        // shows both.
        palette.setColor(QPalette::WindowText, result->ok ? SystemColors::green() : SystemColors::orange());
        m_result->setPalette(palette);
    }

    // Depends on the stored account, not on what is in the form, so a new account shows no Remove
    // button until one has been saved.
    m_remove->setVisible(MailAccountModel::hasStoredAccount());
    DeliveryFields::showButtonText(m_test,
                                   m_model->testing() ? QStringLiteral("Sending…") : QStringLiteral("Send Test Email"));
    const QString incomplete = QStringLiteral("Fill in the account's address and password first.");
    // The first reason that holds is the one shown, so missing details come before a running test.
    // A test doesn't grey Save, and a save doesn't grey the test: each button looks only at its
    // own work.
    GreyedReason::enable(*m_test, !m_model->canSave() ? std::optional(incomplete)
                                  : m_model->testing() ? std::optional(QStringLiteral("The test email is being sent."))
                                                       : std::nullopt);
    GreyedReason::enable(*m_save, !m_model->canSave() ? std::optional(incomplete)
                                  : m_model->saving() ? std::optional(QStringLiteral("The account is being saved."))
                                                      : std::nullopt);
}

// Back in front of the browser the user signed in with; a window manager that keeps
// focus where it is marks the window urgent instead.
void MailAccountView::cameBack()
{
    // The view can sit inside a dialog, so it is the top-level window that comes forward. Failed
    // and cancelled sign-ins lead here too, after the form already shows how they ended.
    window()->raise();
    window()->activateWindow();
}
