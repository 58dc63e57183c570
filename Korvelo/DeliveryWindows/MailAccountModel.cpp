/*
 * Edits a working copy of the one outgoing mail account and runs its sign-in, test, save and
 * removal. Setters and asynchronous steps change the members on the main thread and emit
 * `changed`, after which the view reads the state back. Keyring callbacks that touch the model
 * hold it through a QPointer, so an answer that comes after its deletion does nothing. google()
 * picks between the Google sign-in and the password path, and canSave(), test() and save() follow
 * it. Save, cancel and removal end in `finished`, after which the model may be gone.
 */
#include "Korvelo/DeliveryWindows/MailAccountModel.h"

#include "KorveloCore/Delivery/GoogleClient.h"
#include "KorveloCore/Delivery/GoogleKeychain.h"
#include "KorveloCore/Delivery/MailSender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

namespace {

const QString keyringRefused = QStringLiteral(
    "This computer's keyring didn't keep the app password, so it isn't saved. Try Save again; if it keeps happening, "
    "restart the computer.");

// Spaces and tabs only: a line break around an address is a fault the sender reports.
QString trimmedAddress(const QString &address)
{
    // For " ab\t" first stops at 1 and last at 3, so mid(1, 2) gives "ab". An address of blanks
    // alone ends with first == last and comes out empty.
    qsizetype first = 0;
    qsizetype last = address.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(address.at(first)))
        ++first;
    while (last > first && blank(address.at(last - 1)))
        --last;
    return address.mid(first, last - first);
}

// Capitals don't tell two addresses apart, so when only the case of the stored address changes,
// commit() doesn't forget its password.
bool sameAddress(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

// Runs `step` on the main thread while `model` lives.
void onMain(const QPointer<MailAccountModel> &model, std::function<void(MailAccountModel &)> step)
{
    // The application is the receiver because a pool thread can't know whether the model still
    // lives. The pointer is checked only when the step runs on the main thread, where the model
    // belongs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, step = std::move(step)] {
            if (model)
                step(*model);
        },
        Qt::QueuedConnection);
}

// Revokes the address's Google sign-in at Google and forgets its token, when it has one.
// The revocation waits for Google, so it runs on a pool thread; addresses without a
// token leave the keyring to the main thread alone.
void revokeSignIn(const QString &address)
{
    GoogleKeychain::refreshToken(address, [address](std::optional<QString> token) {
        if (token)
            QThreadPool::globalInstance()->start([address] { GoogleAuth::signOut(address); });
    });
}

// No password means remove it. The keyring's answer is ignored, so callers go on at once; going
// through storePassword lets a test's own store see the removal too.
void forget(const QString &address)
{
    MailAccountModel::storePassword(std::nullopt, address, [](bool) {});
}

// Builds and sends the test message; the outcome for the editor's result line.
MailAccountModel::Outcome sendTest(const MailAccount &account, const QString &password, bool google)
{
    const QString body = QStringLiteral("This came from Korvelo, so sending photos by email from ") + account.address
        + QStringLiteral(" works.");
    // This runs on a pool thread, where an escaping exception would end the program, so failures
    // become an outcome with ok false.
    try {
        const QByteArray message = MailSender::message(
            account, {account.address}, QStringLiteral("Korvelo test email"), body, {}, QDateTime::currentDateTime(),
            QStringLiteral("KV-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (google)
            MailSender::deliver(message, account, {account.address});
        else
            MailSender::send(message, account, password, {account.address});
    } catch (const Korvelo::Error &failure) {
        return {false, failure.sentence()};
    } catch (const std::exception &failure) {
        return {false, QString::fromUtf8(failure.what())};
    }
    return {true, QStringLiteral("Sent. Look for “Korvelo test email” in ") + account.address + QLatin1Char('.')};
}

} // namespace

// m_account is declared before m_useAppPassword, so it can be read here. An account without the
// Google flag starts on the app-password path; for a new one lookUpGoogleClient() may still switch
// that.
MailAccountModel::MailAccountModel(const std::optional<MailAccount> &account, QObject *parent)
    : QObject(parent)
    , m_account(account.value_or(MailAccount()))
    , m_useAppPassword(!m_account.googleSignIn.value_or(false))
{
    const QPointer<MailAccountModel> self(this);
    MailKeychain::password(m_account.address, [self](std::optional<QString> stored) {
        if (!self)
            return;
        self->m_passwordKnown = true;
        // What the user typed meanwhile wins.
        if (!self->m_passwordTyped) {
            if (!stored && qEnvironmentVariableIsSet("KV_SMTP_PASSWORD"))
                stored = qEnvironmentVariable("KV_SMTP_PASSWORD");
            self->m_password = stored.value_or(QString());
        }
        emit self->changed();
    });
    lookUpToken();
    lookUpGoogleClient();
}

MailAccountModel::~MailAccountModel()
{
    // A sign-in nobody waits for any more would hold its listener until the time limit.
    m_signIn.cancel();
}

bool MailAccountModel::google() const
{
    // The chosen path is remembered while another provider is picked, so going from Gmail to
    // iCloud and back returns to the same one.
    return m_account.provider == MailAccount::Provider::gmail && !m_useAppPassword;
}

std::optional<QString> MailAccountModel::signInUnavailable() const
{
    // No answer from the keyring yet counts as no client, so sign-in stays unavailable until a yes
    // comes.
    if (m_hasGoogleClient.value_or(false))
        return std::nullopt;
    return QStringLiteral("Sign in with Google needs a Google client ID and secret: make them for a desktop app in "
                          "your Google Cloud project, enter them below and press Keep Client.");
}

bool MailAccountModel::signedIn() const
{
    // A token counts only for the address it was found for: editing the address ends this state,
    // and typing the old one back restores it. Without a token the empty optional equals no
    // address, not even an empty one.
    return google() && m_account.googleSignIn.value_or(false) && m_tokenAddress == m_account.address.toLower();
}

bool MailAccountModel::canSave() const
{
    if (google())
        return signedIn();
    return m_account.isComplete() && !m_password.isEmpty();
}

MailAccountModel::Help MailAccountModel::help(MailAccount::Provider provider)
{
    switch (provider) {
    case MailAccount::Provider::gmail:
        return {QStringLiteral("Gmail needs an app password, not your normal one: make it at "
                               "myaccount.google.com/apppasswords (2-Step Verification has to be on) and paste the "
                               "16 letters here."),
                QUrl(QStringLiteral("https://myaccount.google.com/apppasswords"))};
    case MailAccount::Provider::icloud:
        return {QStringLiteral("iCloud needs an app-specific password: account.apple.com › Sign-In and Security › "
                               "App-Specific Passwords."),
                QUrl(QStringLiteral("https://account.apple.com/account/manage"))};
    case MailAccount::Provider::other: break;
    }
    return {QStringLiteral("Your email provider's outgoing (SMTP) server. Many need an app password rather than your "
                           "normal one."),
            std::nullopt};
}

bool MailAccountModel::hasStoredAccount()
{
    return MailAccount::saved().has_value();
}

void MailAccountModel::edit(const std::function<void(MailAccount &)> &change)
{
    // The change is applied before this returns, which is why the setters' lambdas may capture
    // their arguments by reference.
    change(m_account);
    emit changed();
}

void MailAccountModel::setProvider(MailAccount::Provider provider)
{
    edit([provider](MailAccount &account) { account.provider = provider; });
}

void MailAccountModel::setName(const QString &name)
{
    edit([&name](MailAccount &account) { account.name = name; });
}

void MailAccountModel::setAddress(const QString &address)
{
    edit([&address](MailAccount &account) { account.address = address; });
}

void MailAccountModel::setPassword(const QString &password)
{
    m_password = password;
    // From here on the constructor's late keyring answer no longer replaces the password, even if
    // the user empties the field.
    m_passwordTyped = true;
    emit changed();
}

void MailAccountModel::setHost(const QString &host)
{
    edit([&host](MailAccount &account) { account.host = host; });
}

void MailAccountModel::setPort(qint64 port)
{
    edit([port](MailAccount &account) { account.port = port; });
}

void MailAccountModel::setSecurity(MailAccount::Security security)
{
    edit([security](MailAccount &account) { account.security = security; });
}

void MailAccountModel::useAppPasswordInstead()
{
    // Only the path changes: the Google flag and token address stay, so switching back finds the
    // sign-in again. m_pathChosen keeps a late answer about the Google client from overriding this
    // choice.
    m_useAppPassword = true;
    m_pathChosen = true;
    m_result.reset();
    emit changed();
}

void MailAccountModel::signInWithGoogleInstead()
{
    m_useAppPassword = false;
    m_pathChosen = true;
    m_result.reset();
    emit changed();
}

void MailAccountModel::lookUpToken()
{
    if (!m_account.googleSignIn.value_or(false))
        return;
    const QPointer<MailAccountModel> self(this);
    // The address is captured as asked, so if the user edits it before the answer, the token is
    // still noted for the address it belongs to.
    GoogleKeychain::refreshToken(m_account.address, [self, address = m_account.address](std::optional<QString> token) {
        if (!self)
            return;
        if (token)
            self->m_tokenAddress = address.toLower();
        emit self->changed();
    });
}

void MailAccountModel::lookUpGoogleClient()
{
    const QPointer<MailAccountModel> self(this);
    GoogleClient::hasIdentity([self](bool kept) {
        if (!self)
            return;
        self->m_hasGoogleClient = kept;
        // A new account goes where Gmail needs the fewest steps, once that road is open.
        if (kept && !self->m_pathChosen && !self->m_account.address.contains(u'@'))
            self->m_useAppPassword = false;
        emit self->changed();
    });
}

void MailAccountModel::keepGoogleClient(const QString &id, const QString &secret)
{
    if (m_keepingClient || id.trimmed().isEmpty() || secret.trimmed().isEmpty())
        return;
    m_keepingClient = true;
    m_result.reset();
    emit changed();
    const QPointer<MailAccountModel> self(this);
    GoogleClient::setIdentity(GoogleClient::Identity{id.trimmed(), secret.trimmed()}, [self](bool kept) {
        if (!self)
            return;
        self->m_keepingClient = false;
        if (kept)
            self->m_hasGoogleClient = true;
        else
            self->m_result = Outcome{false, QStringLiteral("This computer's keyring didn't keep the Google client. Try "
                                                           "Keep Client again.")};
        emit self->changed();
    });
}

void MailAccountModel::signIn()
{
    if (signInUnavailable())
        return;
    m_signingIn = true;
    m_result.reset();
    emit changed();
    const std::optional<QString> hint =
        m_account.address.contains(u'@') ? std::optional(m_account.address) : std::nullopt;
    m_signIn = GoogleAuth::signIn(hint, [](const QUrl &page) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [page] { QDesktopServices::openUrl(page); }, Qt::QueuedConnection);
    });
    auto *watcher = new QFutureWatcher<GoogleAuth::Session>(this);
    // Connected before setFuture(), so a sign-in that ends at once isn't missed. A cancelled one
    // finishes too and comes through here, which is how m_signingIn gets cleared.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        signInEnded(watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(m_signIn);
}

void MailAccountModel::signInEnded(const QFuture<GoogleAuth::Session> &signIn)
{
    m_signingIn = false;
    // result() may only be called when there is one; a cancelled or failed sign-in has none to
    // return.
    if (signIn.resultCount() > 0) {
        const GoogleAuth::Session session = signIn.result();
        m_account.address = session.email;
        m_account.googleSignIn = true;
        m_tokenAddress = session.email.toLower();
        m_result = Outcome{true, QStringLiteral("Signed in as ") + session.email
                                     + QStringLiteral(". Send Test Email to check, then Save.")};
    } else {
        // A cancelled sign-in keeps no failure of its own; one that failed rethrows it here.
        QString why = GoogleAuth::Failure::cancelled().sentence();
        try {
            // The future has already ended, so this waits for nothing and is called for the
            // exception it rethrows. waitForFinished() isn't const, hence the copy, which shares
            // the same state.
            QFuture<GoogleAuth::Session>(signIn).waitForFinished();
        } catch (const Korvelo::Error &failure) {
            why = failure.sentence();
        } catch (const std::exception &failure) {
            why = QString::fromUtf8(failure.what());
        }
        m_result = Outcome{false, why};
    }
    emit changed();
    emit signInFinished();
}

void MailAccountModel::cancelSignIn()
{
    // Only asks for the end; m_signingIn stays set until the watcher reports and signInEnded()
    // runs.
    m_signIn.cancel();
}

void MailAccountModel::signOut()
{
    // Unlike the field edits, signing out doesn't wait for Save. The address stays in the form;
    // the flag and the noted token address go at once.
    const QString address = m_account.address;
    m_account.googleSignIn.reset();
    m_tokenAddress.reset();
    m_result.reset();
    emit changed();
    revokeSignIn(address);
}

void MailAccountModel::test()
{
    if (m_testing)
        return;
    m_testing = true;
    m_result.reset();
    emit changed();
    // The pool thread gets copies, so the user can go on typing and the result belongs to the
    // values at the press. The Google flag is set from the path in use, since the working copy may
    // still carry one from the other path.
    MailAccount account = m_account;
    const bool onGoogle = google();
    account.googleSignIn = onGoogle ? std::optional(true) : std::nullopt;
    const QPointer<MailAccountModel> self(this);
    QThreadPool::globalInstance()->start([self, account, password = m_password, onGoogle] {
        const Outcome outcome = sendTest(account, password, onGoogle);
        onMain(self, [outcome](MailAccountModel &model) {
            model.m_testing = false;
            model.m_result = outcome;
            emit model.changed();
        });
    });
}

void MailAccountModel::save()
{
    if (m_saving)
        return;
    // Trimmed first, so the password is filed under the same address the account is saved with.
    m_account.address = trimmedAddress(m_account.address);
    if (google()) {
        // This path has no use for an app password, so the one for this address is removed. There
        // is no answer to wait for, so m_saving isn't set.
        m_account.googleSignIn = true;
        forget(m_account.address);
        commit();
        return;
    }
    m_account.googleSignIn.reset();
    m_saving = true;
    emit changed();
    const QPointer<MailAccountModel> self(this);
    // The new password goes in before anything of the stored account goes out: a keyring
    // that refuses it leaves the stored account able to send as before.
    storePassword(m_password, m_account.address, [self](bool kept) {
        if (!self)
            return;
        self->m_saving = false;
        if (!kept) {
            self->m_result = Outcome{false, keyringRefused};
            emit self->changed();
            return;
        }
        self->commit();
    });
}

void MailAccountModel::commit()
{
    // Read before setSaved() overwrites it; afterwards the old address, whose password has to go,
    // would be lost.
    const std::optional<MailAccount> stored = MailAccount::saved();
    MailAccount::setSaved(m_account);
    if (stored && !sameAddress(stored->address, m_account.address))
        forget(stored->address);
    // Comes last because receivers may delete the view and this model with it. The signal takes an
    // optional, so they get a copy made for this call, not a reference into the model.
    emit finished(m_account);
}

void MailAccountModel::cancel()
{
    emit finished(MailAccount::saved());
}

void MailAccountModel::removeAccount()
{
    // With A stored and B in the form the list is [A, B]; if they differ only in capitals it holds
    // the working address alone. B is included because a sign-in made here can leave a token
    // before any Save.
    QStringList addresses{m_account.address};
    if (const std::optional<MailAccount> stored = MailAccount::saved(); stored && !sameAddress(stored->address, m_account.address))
        addresses.prepend(stored->address);
    for (const QString &address : addresses)
        forget(address);
    MailAccount::setSaved(std::nullopt);
    for (const QString &address : addresses)
        revokeSignIn(address);
    emit finished(std::nullopt);
}
