/*
 * Drives UploadView through its own widgets, found by name, and checks the results in the saved
 * connections, the defaults and the keyring. The fixture clears the connections and both stored
 * choices before each test, and open() puts a view over a new UploadModel, so one view learns of
 * another's choices through what was stored. The view reports back through two callbacks, which
 * the fixture records in closed and went. Keyring answers and connection tests can arrive after
 * the call that asked for them, so those checks poll with Wait::until.
 */
#include "Korvelo/DeliveryWindows/UploadView.h"

#include "KorveloCore/Delivery/UploadKeychain.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/Named.h"
#include "tests/support/TestSecretService.h"
#include "tests/support/UploadTestAccount.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The upload dialog as a user meets it, its passwords in a real keyring on the test's own
// session bus, its connections and choices read back from the settings.
namespace {

// isVisibleTo asks whether the widget would show if root did, so a hidden parent in between counts
// as hidden. A name that finds no widget gives false as well, so false alone doesn't tell a hidden
// widget from an absent one.
bool visibleIn(QWidget &root, const QString &name)
{
    QWidget *widget = named<QWidget>(&root, name);
    return widget && widget->isVisibleTo(&root);
}

// Turns the keyring's callback into a return value by waiting for it. A wait that runs out fails
// the test and returns nullopt, the same value as for a connection without a password.
std::optional<QString> stored(const UploadConnection &connection)
{
    // The outer optional says whether the answer has come, the inner one whether it holds a
    // password. With a single optional, "no password" would look like "no answer yet" and the wait
    // would run to its limit.
    std::optional<std::optional<QString>> answer;
    UploadKeychain::password(connection, [&](std::optional<QString> password) { answer = password; });
    EXPECT_TRUE(Wait::until([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

// Kind, port, folder and id keep what a fresh UploadConnection has. The stored selection is an id,
// so tests with two connections rely on their ids being different.
UploadConnection connection(const QString &name)
{
    UploadConnection made;
    made.name = name;
    made.host = name + QStringLiteral(".example.com");
    made.user = QStringLiteral("ann");
    return made;
}

// GoogleTest makes a new fixture for each test, so closed starts at 0 and went empty. A view is a
// local of the test body and is destroyed before these members, which its callbacks write to.
class UploadDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the keyring.
        ASSERT_TRUE(keyring.isRunning());
        // The keys are removed, not set to a default, because some tests check what the dialog
        // does when nothing is stored.
        UploadConnection::setSaved({});
        Defaults::standard().remove(UploadModel::selectedKey);
        Defaults::standard().remove(UploadModel::sendJPEGsKey);
    }

    std::unique_ptr<UploadView> open(int count, bool forSettings = false)
    {
        auto view = std::make_unique<UploadView>(
            new UploadModel(count), [this] { ++closed; },
            [this](const UploadConnection &connection, bool jpegs) { went = {connection, jpegs}; }, forSettings);
        view->resize(560, 420);
        view->show();
        return view;
    }

    // An ASSERT here returns from press only: the failure is recorded, but the calling test goes
    // on. The enabled check matters because click() on a disabled button does nothing and says
    // nothing.
    void press(QWidget &view, const QString &name)
    {
        QPushButton *button = named<QPushButton>(&view, name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }

    // Sends real key events, so whatever the field refuses from a keyboard is refused here too.
    // Selecting first makes the first key replace the old text; with an empty text no key is sent
    // and the old text stays.
    void type(QWidget &view, const QString &field, const QString &text)
    {
        QLineEdit *edit = named<QLineEdit>(&view, field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TestSecretService keyring;
    int closed = 0;
    // Empty until the upload callback runs, then the connection and whether JPEGs are sent.
    std::optional<std::pair<UploadConnection, bool>> went;
};

} // namespace

// New…, Save Connection, Edit… with the password read back from the keyring, Delete
// with the first remaining connection selected; everything kept the moment it is done.
TEST_F(UploadDialog, ConnectionsAndTheirPasswordsAreKeptAsTheUserEditsThem)
{
    const UploadConnection first = connection(QStringLiteral("Agency"));
    UploadConnection::setSaved({first});
    auto view = open(2);

    press(*view, QStringLiteral("New…"));
    EXPECT_FALSE(visibleIn(*view, QStringLiteral("Delete")));
    // Nothing has been typed yet. The later press on the same button asserts that the typing has
    // enabled it.
    EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Save Connection"))->isEnabled());
    type(*view, QStringLiteral("Name"), QStringLiteral("Client"));
    type(*view, QStringLiteral("Server"), QStringLiteral("   "));
    type(*view, QStringLiteral("Password"), QStringLiteral("s3cret"));
    EXPECT_EQ(named<QLineEdit>(view.get(), QStringLiteral("Password"))->echoMode(), QLineEdit::Password);
    press(*view, QStringLiteral("Save Connection"));

    // A copy of the list as it is now. It still holds the new connection after the delete below,
    // so its password can be asked for once more.
    const QList<UploadConnection> saved = UploadConnection::saved();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(1).name, QStringLiteral("Client"));
    EXPECT_EQ(saved.at(1).host, QStringLiteral("   "));
    // Saving a new connection also selects it, and the selection is stored as the id without
    // braces.
    EXPECT_EQ(Defaults::standard().stringValue(UploadModel::selectedKey),
              saved.at(1).id.toString(QUuid::WithoutBraces));
    // No type was chosen in the editor, so SFTP is what a new connection starts with.
    EXPECT_EQ(named<QComboBox>(view.get(), QStringLiteral("Connection"))->currentText(), QStringLiteral("Client (SFTP)"));
    EXPECT_TRUE(Wait::until([&] { return stored(saved.at(1)) == QStringLiteral("s3cret"); }));

    press(*view, QStringLiteral("Edit…"));
    QLineEdit *password = named<QLineEdit>(view.get(), QStringLiteral("Password"));
    // The editor is shown before its password is known: the field fills in once the keyring
    // answers, hence the wait.
    EXPECT_TRUE(Wait::until([&] { return password->text() == QStringLiteral("s3cret"); }));
    EXPECT_TRUE(visibleIn(*view, QStringLiteral("Delete")));
    press(*view, QStringLiteral("Delete"));

    EXPECT_EQ(UploadConnection::saved(), QList<UploadConnection>{first});
    EXPECT_EQ(Defaults::standard().stringValue(UploadModel::selectedKey), first.id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(Wait::until([&] { return !stored(saved.at(1)); }));
    EXPECT_TRUE(visibleIn(*view, QStringLiteral("ann@Agency.example.com  \u2192  /")));

    press(*view, QStringLiteral("Upload"));
    // Counts every close since the test began, so 1 also shows that saving, editing and deleting
    // left the dialog open.
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(went);
    EXPECT_EQ(went->first, first);
    EXPECT_TRUE(went->second);
}

// A stored selection naming no saved connection gives way to the first one, or to none.
TEST_F(UploadDialog, AStaleSelectionIsRepairedWhenTheDialogOpens)
{
    // Made outside the table so that the saved list and the expected selection of the first case
    // carry the same id.
    const UploadConnection first = connection(QStringLiteral("Agency"));
    struct Case
    {
        QList<UploadConnection> saved;
        std::optional<QString> selected;
    };
    for (const Case &c : {Case{{first, connection(QStringLiteral("Client"))}, first.id.toString(QUuid::WithoutBraces)},
                          Case{{}, std::nullopt}}) {
        UploadConnection::setSaved(c.saved);
        // A new random id is well formed but matches no saved connection, so the selection can
        // only be found stale by looking it up.
        Defaults::standard().setValue(UploadModel::selectedKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
        auto view = open(1);
        // Read straight after opening, with nothing pressed: the repaired selection is already
        // written back, and with no connections the key is gone.
        EXPECT_EQ(Defaults::standard().stringValue(UploadModel::selectedKey), c.selected);
        EXPECT_EQ(named<QPushButton>(view.get(), QStringLiteral("Edit…"))->isEnabled(), !c.saved.isEmpty());
        EXPECT_EQ(named<QPushButton>(view.get(), QStringLiteral("Upload"))->isEnabled(), !c.saved.isEmpty());
    }
}

// Only 1 takes the singular; 0 reads as a plural.
TEST_F(UploadDialog, TheCountRowNamesThePhotos)
{
    // The first entry spells out std::pair to fix the element type as int and const char *; the
    // bare braces after it are converted to that type.
    for (const auto &[count, text] : {std::pair{0, "0 photos"}, {1, "1 photo"}, {2, "2 photos"}}) {
        auto view = open(count);
        EXPECT_TRUE(visibleIn(*view, QString::fromUtf8(text))) << text;
    }
}

// In the settings the same view manages connections only: no count, Cancel or Upload.
TEST_F(UploadDialog, TheSettingsFormHasNoBottomRow)
{
    UploadConnection::setSaved({connection(QStringLiteral("Agency"))});
    auto view = open(0, true);
    // The button must not exist at all here, whereas the count only has to be out of sight.
    EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Upload")));
    EXPECT_FALSE(visibleIn(*view, QStringLiteral("0 photos")));
    press(*view, QStringLiteral("Edit…"));
    type(*view, QStringLiteral("Server"), QStringLiteral("ftp.example.org"));
    press(*view, QStringLiteral("Save Connection"));
    EXPECT_EQ(UploadConnection::saved().first().host, QStringLiteral("ftp.example.org"));
}

// The kind decides the port's placeholder and whether passive mode shows, and keeps the
// passive setting when it hides; a port is a whole number up to 65535 or unset.
TEST_F(UploadDialog, TheEditorFollowsTheKindAndTakesOnlyRealPorts)
{
    auto view = open(1);
    press(*view, QStringLiteral("New…"));
    QComboBox *kind = named<QComboBox>(view.get(), QStringLiteral("Type"));
    QLineEdit *port = named<QLineEdit>(view.get(), QStringLiteral("Port"));
    // SFTP comes last on purpose: the loop ends with the passive mode box hidden, which is the
    // state the check after it needs.
    for (const auto &[text, placeholder, passiveShows] :
         {std::tuple{"FTP", "21", true}, {"FTPS (FTP over TLS)", "21", true}, {"SFTP", "22", false}}) {
        kind->setCurrentIndex(kind->findText(QString::fromUtf8(text)));
        EXPECT_EQ(port->placeholderText(), QString::fromUtf8(placeholder)) << text;
        EXPECT_EQ(visibleIn(*view, QStringLiteral("Passive mode")), passiveShows) << text;
    }
    EXPECT_TRUE(view->model().draft().passive);

    // Backspace empties the field before typing, because an empty text sends no keys and would
    // leave the previous port in place. The result is read from the model's draft, not from the
    // field.
    auto retype = [&](const QString &typed) {
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClicks(port, typed);
        return view->model().draft().port;
    };
    EXPECT_EQ(retype(QStringLiteral("2121")), 2121);
    EXPECT_EQ(retype(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(retype(QString()), std::nullopt);
    // Either outcome will do: the field may refuse a digit and leave a smaller port such as 7000,
    // or the draft may hold none. It must not hold a port above 65535.
    const std::optional<int> tooHigh = retype(QStringLiteral("70000"));
    EXPECT_TRUE(!tooHigh || *tooHigh <= 65535);
}

// Nothing stored chooses JPEGs; a choice is kept; a connection without a folder shows no arrow.
TEST_F(UploadDialog, TheChooserRemembersWhatIsSentAndSummarisesTheConnection)
{
    UploadConnection bare = connection(QStringLiteral("Agency"));
    bare.folder.clear();
    UploadConnection::setSaved({bare});
    auto view = open(3);
    EXPECT_TRUE(named<QAbstractButton>(view.get(), QStringLiteral("JPEGs made with the Export settings (size, crop, watermark, rename)"))
                    ->isChecked());
    EXPECT_TRUE(visibleIn(*view, QStringLiteral("ann@Agency.example.com")));
    named<QAbstractButton>(view.get(), QStringLiteral("The original files"))->click();
    // The choice is stored on the click itself, without an upload.
    EXPECT_EQ(Defaults::standard().boolValue(UploadModel::sendJPEGsKey), false);
    // A second view with a model of its own, so the choice can only have come from the settings.
    // The temporary view lives until the end of this statement.
    EXPECT_FALSE(open(3)->model().sendJPEGs());
}

// Choices made without a mouse click, as a screen reader makes them (the radio button set or
// toggled through its accessible action, the connection and kind set by their index), are
// the ones the upload and the connection use.
TEST_F(UploadDialog, ChoicesMadeWithoutTheMouseAreTheOnesUsed)
{
    const UploadConnection agency = connection(QStringLiteral("Agency"));
    const UploadConnection client = connection(QStringLiteral("Client"));
    // In Qt, setChecked() emits toggled but not clicked, so a view that listened for clicks alone
    // would show one choice and use another.
    const std::pair<const char *, std::function<void(QAbstractButton &)>> ways[] = {
        {"set checked", [](QAbstractButton &choice) { choice.setChecked(true); }},
        {"accessible toggle",
         [](QAbstractButton &choice) {
             QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&choice);
             // This ASSERT leaves only the lambda; the isChecked() check after the call then fails
             // for the same way.
             ASSERT_TRUE(access && access->actionInterface());
             access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    for (const auto &[way, choose] : ways) {
        // Both ways run in one fixture, so the choices of the first are cleared; otherwise the
        // second could pass on what the first had stored.
        UploadConnection::setSaved({agency, client});
        Defaults::standard().remove(UploadModel::selectedKey);
        Defaults::standard().remove(UploadModel::sendJPEGsKey);
        went.reset();
        auto view = open(2);
        // setCurrentIndex() emits currentIndexChanged but not activated, which Qt keeps for a
        // choice made by the user.
        named<QComboBox>(view.get(), QStringLiteral("Connection"))->setCurrentIndex(1);
        QAbstractButton *originals = named<QAbstractButton>(view.get(), QStringLiteral("The original files"));
        ASSERT_TRUE(originals) << way;
        choose(*originals);
        EXPECT_TRUE(originals->isChecked()) << way;
        press(*view, QStringLiteral("Upload"));
        ASSERT_TRUE(went) << way;
        EXPECT_EQ(went->first, client) << way;
        EXPECT_FALSE(went->second) << way << ": the original files, as shown";
    }

    // The last pass of the loop left Client selected in the settings, so this new view edits the
    // second connection.
    auto view = open(1);
    press(*view, QStringLiteral("Edit…"));
    named<QComboBox>(view.get(), QStringLiteral("Type"))->setCurrentIndex(0);
    press(*view, QStringLiteral("Save Connection"));
    EXPECT_EQ(UploadConnection::saved().at(1).kind, UploadConnection::allKinds().at(0));
    EXPECT_NE(client.kind, UploadConnection::allKinds().at(0)) << "a change the test can see";
}

// Test Connection tries the connection the editor shows, with the password as typed, the
// way an upload goes, against real servers on loopback: a working one is said to work and
// keeps nothing, and each failure reads as the sentence the upload would say.
TEST_F(UploadDialog, TestConnectionNamesEachFailureInTheUploadsSentence)
{
    const UploadTestAccount account;
    if (!account.isReady())
        GTEST_SKIP() << account.reason().toStdString();
    const FtpTestServer server(account);
    // The true makes this server refuse renames, which the last case needs.
    const FtpTestServer refusing(account, true);
    if (!server.isRunning() || !refusing.isRunning())
        GTEST_SKIP() << server.reason().toStdString() << refusing.reason().toStdString();
    auto view = open(1);
    press(*view, QStringLiteral("New…"));
    QComboBox *kind = named<QComboBox>(view.get(), QStringLiteral("Type"));
    ASSERT_TRUE(kind);
    EXPECT_FALSE(named<QPushButton>(view.get(), QStringLiteral("Test Connection"))->isEnabled()) << "no server yet";
    kind->setCurrentIndex(kind->findData(int(UploadConnection::Kind::ftp)));
    type(*view, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    type(*view, QStringLiteral("User name"), UploadTestAccount::name);
    // The expected sentence names /a, the part of the folder before the {jobname} placeholder.
    type(*view, QStringLiteral("Folder on the server"), QStringLiteral("/a/{jobname}"));
    const struct
    {
        const char *name;
        int port;
        QString password;
        QString said; // how the outcome begins
    } cases[] = {
        {"works", server.port(), UploadTestAccount::password, "The connection works: files can be uploaded to /a."},
        {"wrong password", server.port(), "wrong", "The server (127.0.0.1) didn't accept the user name and password."},
        {"nothing on the port", LoopbackDaemon::freePort(), UploadTestAccount::password,
         "Couldn't reach the server (127.0.0.1). It may be down, or the port may be wrong."},
        {"renames refused", refusing.port(), UploadTestAccount::password, "The server (127.0.0.1) refused to rename a file"},
    };
    // Only the port and the password change from row to row; type, server, user name and folder
    // stay as typed above. Each expected beginning is different, so the outcome of one row can't
    // pass for that of the next.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        type(*view, QStringLiteral("Port"), QString::number(row.port));
        // Pasted: the test account's password holds a letter no key of the test's keyboard types.
        QLineEdit *password = named<QLineEdit>(view.get(), QStringLiteral("Password"));
        password->selectAll();
        password->insert(row.password);
        press(*view, QStringLiteral("Test Connection"));
        QString shown;
        EXPECT_TRUE(Wait::until(
            [&] {
                // Looks for the outcome by its text among all visible labels but keeps the
                // accessible name. A label that reads right and has no accessible name leaves
                // shown empty, and the wait fails.
                for (QLabel *label : view->findChildren<QLabel *>())
                    if (label->isVisibleTo(view.get()) && label->text().startsWith(row.said))
                        shown = label->accessibleName();
                return !shown.isEmpty();
            },
            std::chrono::minutes(1)));
        EXPECT_TRUE(shown.startsWith(row.said)) << "its accessible name says it too";
        // The button must be enabled again after each outcome, failures included, or the next row
        // could not press it.
        EXPECT_TRUE(named<QPushButton>(view.get(), QStringLiteral("Test Connection"))->isEnabled());
    }
    // Hidden entries count too, so a file left behind by the trial upload would be found under any
    // name.
    for (const QString &root : {server.root(), refusing.root()})
        EXPECT_TRUE(QDir(root + QStringLiteral("/a")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(UploadConnection::saved().isEmpty()) << "a test saves nothing";
}
