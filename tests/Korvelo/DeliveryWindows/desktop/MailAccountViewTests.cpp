/*
 * Drives the mail account editor through its visible labels, alone and inside the e-mail dialog,
 * and checks the results in the saved account, the keyring and the servers. The fixture gives each
 * test a keyring and an empty saved account, and its helpers click, type, paste and choose as a
 * user would. Keyring, mail and sign-in answers arrive later through callbacks, so the tests poll
 * for them with Wait::until before checking. Tests whose mail server or fake Google can't run are
 * skipped.
 */
#include "Korvelo/DeliveryWindows/EmailView.h"
#include "Korvelo/DeliveryWindows/MailAccountView.h"

#include "KorveloCore/Delivery/GoogleClient.h"
#include "KorveloCore/Support/MailKeychain.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/FakeGoogle.h"
#include "tests/support/Named.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestSecretService.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The mail account editor as a user meets it, on its own and in the e-mail dialog: its
// passwords in a real keyring on the test's own session bus, its test e-mail sent to a
// real SMTP server on loopback.
namespace {

const QString anna = QStringLiteral("anna@example.com");
const QString bea = QStringLiteral("bea@example.com");

// Asks the keyring itself and not the editor, so a check sees what was really kept.
std::optional<QString> storedPassword(const QString &address)
{
    return MailKeychain::passwordNow(address);
}

// Turns the keyring's callback into a plain result by waiting for it. False means either that the
// keyring refused or that no answer came in time.
bool storePassword(const QString &password, const QString &address)
{
    std::optional<bool> kept;
    MailKeychain::setPassword(password, address, [&](bool succeeded) { kept = succeeded; });
    EXPECT_TRUE(Wait::until([&] { return kept.has_value(); }));
    return kept.value_or(false);
}

// isVisibleTo() asks whether the widget would show if root did, so the answer doesn't depend on
// root being on screen. A name that matches no widget counts as not visible, so a misspelt name
// passes an EXPECT_FALSE.
bool visible(QWidget *root, const QString &name)
{
    QWidget *widget = named<QWidget>(root, name);
    return widget && widget->isVisibleTo(root);
}

// Empty when the label is missing, hidden or blank, which lets tests wait for an outcome by
// waiting for any text.
QString resultText(QWidget *root)
{
    QLabel *result = named<QLabel>(root, QStringLiteral("Result"));
    return result && result->isVisibleTo(root) ? result->text() : QString();
}

// The desktop's browser: the pages it is asked to open.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> asked;
public slots:
    // Has to be a slot: QDesktopServices finds the handler by the name "open" through the
    // meta-object.
    void open(const QUrl &url) { asked.append(url); }
};

// Follows `url` and its redirects as the browser would, back to the sign-in's listener.
void browse(const QUrl &url)
{
    QProcess curl;
    // -L follows the redirects and -s keeps curl's progress out of the test log. The URL is passed
    // fully encoded so that escapes inside its query reach the server unchanged.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sL"), url.toString(QUrl::FullyEncoded)});
    curl.waitForFinished(60000);
}

// An account at a server on this machine. Tests compare it whole with the saved one, so its name,
// security and unset Google sign-in must match what a test enters in the editor.
MailAccount other(const QString &address, int port)
{
    return {.provider = MailAccount::Provider::other, .name = QStringLiteral("Anna Berg"), .address = address,
            .host = QStringLiteral("127.0.0.1"), .port = port, .security = MailAccount::Security::starttls,
            .googleSignIn = std::nullopt};
}

// GoogleTest builds a new fixture object for each test, so the keyring and the recorded outcome
// start afresh, while the saved account and settings live outside it and are cleared by hand.
class MailAccountEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // test keyring.
        ASSERT_TRUE(keyring.isRunning());
        MailAccount::setSaved(std::nullopt);
        Defaults::standard().remove(EmailSettings::savedKey);
    }

    void TearDown() override
    {
        // One test replaces this hook with a lambda that refers to a local variable of its own.
        // TearDown runs even when an ASSERT ended the body early, so the next test gets the real
        // keyring function back.
        MailAccountModel::storePassword = MailKeychain::setPassword;
        MailAccount::setSaved(std::nullopt);
    }

    // click() does nothing on a disabled button but does work on a hidden one, so both states are
    // checked first. A failed ASSERT leaves only this helper; the calling test carries on with its
    // next line.
    void press(QWidget *view, const QString &name)
    {
        QPushButton *button = named<QPushButton>(view, name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isVisibleTo(view) && button->isEnabled()) << name.toStdString();
        button->click();
    }

    void type(QWidget *view, const QString &field, const QString &text)
    {
        QLineEdit *edit = named<QLineEdit>(view, field);
        ASSERT_TRUE(edit) << field.toStdString();
        // With the old text selected, the first key replaces it. Without this, typing a port would
        // add to the 465 already in the field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // As a paste would: tabs and all, which typing would take as moves between fields.
    void paste(QWidget *view, const QString &field, const QString &text)
    {
        QLineEdit *edit = named<QLineEdit>(view, field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->selectAll();
        // insert() replaces the selection, so the pasted text becomes the field's whole content.
        edit->insert(text);
    }

    // As a screen reader or the arrow keys choose: the row changes, no popup is activated.
    void choose(QWidget *view, const QString &picker, const QString &row)
    {
        QComboBox *combo = named<QComboBox>(view, picker);
        ASSERT_TRUE(combo) << picker.toStdString();
        // findText() gives -1 for a label that isn't in the list, and that index leaves the combo
        // with no row chosen.
        combo->setCurrentIndex(combo->findText(row));
    }

    // An editor of `account`, once the keyring's answers for its password and the Google
    // client have arrived.
    std::unique_ptr<MailAccountView> editor(const std::optional<MailAccount> &account)
    {
        // The callback writes into the fixture, which outlives the views held by a test body.
        auto view = std::make_unique<MailAccountView>(account, [this](const std::optional<MailAccount> &ended) {
            done = ended;
        });
        view->show();
        EXPECT_TRUE(Wait::until([&] { return !view->model().lookingUp(); }));
        return view;
    }

    TestSecretService keyring;
    // Two levels tell three outcomes apart: empty while the editor is still open, set but holding
    // nullopt when it ended without an account, as after Remove Account, and holding the account
    // after Save.
    std::optional<std::optional<MailAccount>> done;
};

} // namespace

// The e-mail dialog with no account: the editor takes the form's place, sends a test to
// the server, saves the account and its password, and hands the dialog back with From on
// the new account; Send waits for an address in To.
TEST_F(MailAccountEditor, SetUpFromTheEmailDialogTestsSavesAndSendsFromTheAccount)
{
    const QString password = QStringLiteral("app password 1");
    // The server is given the same address and password that are typed below, and speaks STARTTLS,
    // so the editor's first choice of SSL/TLS has to be changed.
    SmtpTestServer server(SmtpTestServer::Tls::starttls, anna, password);
    if (!server.isRunning())
        GTEST_SKIP() << server.reason().toStdString();
    EmailView dialog(EmailSettings(), std::nullopt, 2, [] {}, [](const EmailSettings &) {});
    dialog.resize(600, 400);
    dialog.show();

    press(&dialog, QStringLiteral("Set Up Gmail…"));
    ASSERT_TRUE(dialog.editingAccount());
    EXPECT_FALSE(visible(&dialog, QStringLiteral("To")));
    EXPECT_TRUE(visible(&dialog, QStringLiteral("App password"))) << "no Google client is kept";
    choose(&dialog, QStringLiteral("Account"), QStringLiteral("Other"));
    // Port 465 and SSL/TLS are what Other starts with; both are replaced below by the test
    // server's values.
    EXPECT_EQ(named<QLineEdit>(&dialog, QStringLiteral("Port"))->text(), QStringLiteral("465"));
    EXPECT_EQ(named<QComboBox>(&dialog, QStringLiteral("Security"))->currentText(), QStringLiteral("SSL/TLS"));
    type(&dialog, QStringLiteral("Your name"), QStringLiteral("Anna Berg"));
    type(&dialog, QStringLiteral("Outgoing server"), QStringLiteral("127.0.0.1"));
    type(&dialog, QStringLiteral("Port"), QString::number(server.port()));
    // Chosen after the port was typed. The comparison with the saved account further down also
    // shows that switching the security leaves a typed port alone.
    choose(&dialog, QStringLiteral("Security"), QStringLiteral("STARTTLS"));
    type(&dialog, QStringLiteral("Email address"), anna);
    // Everything but the password is filled in by now, so the missing password is what holds Save
    // back.
    EXPECT_FALSE(named<QPushButton>(&dialog, QStringLiteral("Save"))->isEnabled()) << "no password yet";
    type(&dialog, QStringLiteral("Password"), password);
    EXPECT_EQ(named<QLineEdit>(&dialog, QStringLiteral("Password"))->echoMode(), QLineEdit::Password);

    press(&dialog, QStringLiteral("Send Test Email"));
    // The label changes as soon as the button is pressed, so the button is looked up under its new
    // name before any waiting.
    QPushButton *sendingButton = named<QPushButton>(&dialog, QStringLiteral("Sending…"));
    ASSERT_TRUE(sendingButton);
    EXPECT_FALSE(sendingButton->isEnabled());
    ASSERT_TRUE(Wait::until([&] { return !resultText(&dialog).isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(resultText(&dialog), QStringLiteral("Sent. Look for “Korvelo test email” in anna@example.com."));
    // Fatal unless there is exactly one message, because the next lines read the first one.
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.recipients(0), QStringList{anna});
    EXPECT_TRUE(server.messages().first().contains("Subject: Korvelo test email"));

    press(&dialog, QStringLiteral("Save"));
    // Save ends only after the keyring has answered, so the editor is still open just after the
    // press.
    ASSERT_TRUE(Wait::until([&] { return !dialog.editingAccount(); }));
    ASSERT_TRUE(MailAccount::saved());
    EXPECT_EQ(*MailAccount::saved(), other(anna, server.port()));
    EXPECT_EQ(storedPassword(anna), password);
    EXPECT_EQ(named<QComboBox>(&dialog, QStringLiteral("From"))->currentText(), anna);
    EXPECT_TRUE(visible(&dialog, QStringLiteral("Edit…")));
    QPushButton *send = named<QPushButton>(&dialog, QStringLiteral("Send"));
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isEnabled()) << "no recipient yet";
    type(&dialog, QStringLiteral("To"), QStringLiteral("ben@example.org"));
    // Send needs a recipient and the password. The recipient counts at once, but the password is
    // read back from the keyring, hence the wait here and none for the bad address below.
    EXPECT_TRUE(Wait::until([&] { return send->isEnabled(); })) << "once the keyring has the password";
    type(&dialog, QStringLiteral("To"), QStringLiteral("no address here"));
    EXPECT_FALSE(send->isEnabled());

    // The saved account stays; only the choice of sender changes, and the main button goes back
    // from Send to Make Email.
    choose(&dialog, QStringLiteral("From"), QStringLiteral("Your computer's mail app"));
    EXPECT_FALSE(dialog.settings().fromAccount) << "the mail app, as shown";
    EXPECT_TRUE(named<QPushButton>(&dialog, QStringLiteral("Make Email")));
}

// A keyring that refuses the new address's password: Save fails with the keyring's words
// and the stored account still finds its own password. Saved again, the old password goes.
TEST_F(MailAccountEditor, ARefusedPasswordKeepsTheStoredAccountAbleToSend)
{
    MailAccount::setSaved(other(anna, 465));
    // Stored before the editor opens, because the editor looks the password up while opening.
    ASSERT_TRUE(storePassword(QStringLiteral("old"), anna));
    auto view = editor(MailAccount::saved());
    EXPECT_EQ(named<QLineEdit>(view.get(), QStringLiteral("Password"))->text(), QStringLiteral("old"));
    bool refuse = true;
    MailAccountModel::storePassword = [&refuse](const std::optional<QString> &password, const QString &address,
                                                std::function<void(bool)> kept) {
        // exchange() returns the old value and leaves false behind. The first call sees true and
        // is refused without reaching the keyring; every later call sees false and is passed on.
        if (std::exchange(refuse, false))
            return kept(false);
        MailKeychain::setPassword(password, address, std::move(kept));
    };

    // The surrounding blanks and tabs must be gone from the address, as the field's text shows
    // after the failed Save.
    paste(view.get(), QStringLiteral("Email address"), QStringLiteral(" \t") + bea + QStringLiteral("\t "));
    type(view.get(), QStringLiteral("Password"), QStringLiteral("new"));
    press(view.get(), QStringLiteral("Save"));
    ASSERT_TRUE(Wait::until([&] { return !resultText(view.get()).isEmpty(); }));
    EXPECT_EQ(resultText(view.get()),
              QStringLiteral("This computer's keyring didn't keep the app password, so it isn't saved. Try Save again; "
                             "if it keeps happening, restart the computer."));
    EXPECT_FALSE(done);
    // The account must not change until the keyring has taken the new password. Changed first, it
    // would name bea with no password behind it, and sending would stop working.
    EXPECT_EQ(MailAccount::saved()->address, anna);
    EXPECT_EQ(storedPassword(anna), QStringLiteral("old"));
    EXPECT_EQ(named<QLineEdit>(view.get(), QStringLiteral("Email address"))->text(), bea);

    // The same press again, now with the hook letting the password through.
    press(view.get(), QStringLiteral("Save"));
    ASSERT_TRUE(Wait::until([&] { return done.has_value(); }));
    EXPECT_EQ(*done, MailAccount::saved());
    EXPECT_EQ(MailAccount::saved()->address, bea);
    EXPECT_EQ(storedPassword(bea), QStringLiteral("new"));
    // Polled because the editor may report its end before the keyring has dropped the old entry.
    EXPECT_TRUE(Wait::until([&] { return !storedPassword(anna); }));
}

// Remove Account after the address was edited: neither address keeps a password.
TEST_F(MailAccountEditor, RemoveAccountForgetsTheStoredAndTheEditedAddress)
{
    MailAccount::setSaved(other(anna, 465));
    ASSERT_TRUE(storePassword(QStringLiteral("old"), anna));
    // Puts a password under the address typed below, so that there is something to forget for the
    // edited address too.
    ASSERT_TRUE(storePassword(QStringLiteral("other"), bea));
    auto view = editor(MailAccount::saved());
    type(view.get(), QStringLiteral("Email address"), bea);
    press(view.get(), QStringLiteral("Remove Account"));
    // Checked without waiting: the editor ends within the click. The keyring entries go later, so
    // they are polled for.
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, std::nullopt);
    EXPECT_FALSE(MailAccount::saved());
    EXPECT_TRUE(Wait::until([&] { return !storedPassword(anna) && !storedPassword(bea); }));
}

// How the editor opens: the path follows the account, the rows follow the provider.
TEST_F(MailAccountEditor, OpensOnThePathAndRowsOfItsAccount)
{
    // Only anna has a password. The iCloud row uses her address and must show "icloud pass"; the
    // Gmail and Other rows use bea and must come up empty.
    ASSERT_TRUE(storePassword(QStringLiteral("icloud pass"), anna));
    const struct
    {
        const char *name;
        std::optional<MailAccount> account;
        QStringList shown;
        QStringList hidden;
        QString password;
    } cases[] = {
        {"a new account without a Google client: Gmail with an app password", std::nullopt,
         {"Email address", "App password", "Sign in with Google instead"},
         {"Sign in with Google", "Use an app password instead", "Remove Account", "Port"}, ""},
        {"a saved iCloud account: its app password and help",
         MailAccount{.provider = MailAccount::Provider::icloud, .address = anna},
         {"Email address", "App password", "Open"},
         {"Sign in with Google", "Outgoing server", "Sign in with Google instead"}, "icloud pass"},
        {"a saved Gmail account with an app password",
         MailAccount{.provider = MailAccount::Provider::gmail, .address = bea},
         {"Email address", "App password", "Open", "Sign in with Google instead"},
         {"Sign in with Google", "Outgoing server"}, ""},
        {"Other: server, port and security, no link", other(bea, 587),
         {"Outgoing server", "Port", "Security", "Password"}, {"Open", "Sign in with Google"}, ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        MailAccount::setSaved(row.account);
        auto view = editor(row.account);
        for (const QString &name : row.shown)
            EXPECT_TRUE(visible(view.get(), name)) << name.toStdString();
        for (const QString &name : row.hidden)
            EXPECT_FALSE(visible(view.get(), name)) << name.toStdString();
        if (row.account)
            EXPECT_TRUE(visible(view.get(), QStringLiteral("Remove Account")));
        EXPECT_EQ(view->model().password(), row.password);
        // A new account has neither address nor password yet, so there is nothing to save.
        if (!row.account)
            EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Save"))->isEnabled());
    }
}

// Without a Google client the sign-in would only reach Google's error page: the button is
// greyed with the reason until the user keeps a client ID and secret in the keyring, and
// from then on a new account starts on the Google path.
TEST_F(MailAccountEditor, SignInWaitsForAGoogleClientKeptInTheKeyring)
{
    auto view = editor(std::nullopt);
    press(view.get(), QStringLiteral("Sign in with Google instead"));
    // The pointer is kept for the whole test: the same button must turn from greyed to enabled,
    // not be replaced by another.
    QPushButton *signIn = named<QPushButton>(view.get(), QStringLiteral("Sign in with Google"));
    ASSERT_TRUE(signIn);
    EXPECT_TRUE(signIn->isVisibleTo(view.get()));
    EXPECT_FALSE(signIn->isEnabled());
    // If the model gave no reason, this would compare two empty texts and pass; the next line
    // makes sure that there is a reason to read.
    EXPECT_EQ(signIn->toolTip(), view->model().signInUnavailable().value_or(QString()));
    EXPECT_TRUE(signIn->toolTip().contains(QStringLiteral("Google client ID and secret")));
    EXPECT_TRUE(visible(view.get(), QStringLiteral("About the Google client")));
    // Both client fields are still empty here.
    EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Keep Client"))->isEnabled());

    type(view.get(), QStringLiteral("Google client ID"), QStringLiteral("123-abc.apps.googleusercontent.com"));
    type(view.get(), QStringLiteral("Client secret"), QStringLiteral("GOCSPX-secret"));
    press(view.get(), QStringLiteral("Keep Client"));
    // The button wakes only when the keyring has answered, so this wait also makes the two reads
    // of the client below valid.
    ASSERT_TRUE(Wait::until([&] { return signIn->isEnabled(); }));
    EXPECT_FALSE(visible(view.get(), QStringLiteral("About the Google client")));
    EXPECT_EQ(GoogleClient::clientID(), QStringLiteral("123-abc.apps.googleusercontent.com"));
    EXPECT_EQ(GoogleClient::clientSecret(), QStringLiteral("GOCSPX-secret"));

    // A second editor shares nothing with the first but the keyring, so its starting path shows
    // that the client was found there.
    auto next = editor(std::nullopt);
    EXPECT_TRUE(visible(next.get(), QStringLiteral("Sign in with Google")));
    EXPECT_TRUE(visible(next.get(), QStringLiteral("Use an app password instead")));
    std::optional<bool> forgotten;
    // Passing no identity removes the client again. The wait is for true itself, so neither a
    // refusal nor a missing answer passes as removed.
    GoogleClient::setIdentity(std::nullopt, [&](bool kept) { forgotten = kept; });
    EXPECT_TRUE(Wait::until([&] { return forgotten == true; }));
}

// Sign in with Google from a new account: the browser is asked, the address becomes the
// Google account's, and Save keeps the sign-in; a sign-in cancelled from the editor says so.
TEST_F(MailAccountEditor, SigningInWithGoogleTakesTheGoogleAddressAndCancellingSaysSo)
{
    FakeGoogle google;
    if (!google.isRunning())
        GTEST_SKIP() << google.reason().toStdString();
    Browser browser;
    // Sends http addresses to the recorder in place of the desktop's browser, so the sign-in page
    // is captured and no window opens.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    auto view = editor(std::nullopt);
    EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Save"))->isEnabled());

    press(view.get(), QStringLiteral("Sign in with Google"));
    EXPECT_TRUE(visible(view.get(), QStringLiteral("Cancel Sign-in")));
    EXPECT_TRUE(visible(view.get(), QStringLiteral("Waiting for Google")));
    ASSERT_TRUE(Wait::until([&] { return !browser.asked.isEmpty(); }));
    // Plays the user's part. The last redirect reaches the sign-in's listener, and only then can a
    // result appear in the editor.
    browse(browser.asked.first());
    ASSERT_TRUE(Wait::until([&] { return !resultText(view.get()).isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(resultText(view.get()),
              QStringLiteral("Signed in as Anna@Gmail.com. Send Test Email to check, then Save."));
    EXPECT_TRUE(visible(view.get(), QStringLiteral("Sign Out")));
    EXPECT_FALSE(visible(view.get(), QStringLiteral("Use an app password instead")));
    press(view.get(), QStringLiteral("Save"));
    // No wait here, unlike a Save that first has to store a password: the editor has already ended
    // when the click returns.
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(MailAccount::saved());
    EXPECT_EQ(MailAccount::saved()->address, FakeGoogle::email);
    EXPECT_EQ(MailAccount::saved()->googleSignIn, true);

    // Opened without an account although one is saved by now, so it starts as new and offers the
    // sign-in again.
    auto second = editor(std::nullopt);
    press(second.get(), QStringLiteral("Sign in with Google"));
    press(second.get(), QStringLiteral("Cancel Sign-in"));
    ASSERT_TRUE(Wait::until([&] { return !resultText(second.get()).isEmpty(); }, std::chrono::seconds(60)));
    // Hands http addresses back to the desktop once the second sign-in has ended.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(resultText(second.get()), QStringLiteral("Sign-in was cancelled."));
    // After the cancel the editor is back at its start, so the user can try again.
    EXPECT_TRUE(visible(second.get(), QStringLiteral("Sign in with Google")));
}

#include "MailAccountViewTests.moc"
