#include "Korvelo/SettingsWindow/EmailUploadPage.h"
#include "Korvelo/SettingsWindow/PM6ImportPage.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SettingsWindow/SettingMark.h"
#include "KorveloCore/Metadata/EditingAids/PM6Importer.h"
#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/PM6Fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The page's control of that name, once the parts it took away are gone.
template <typename T>
T *namedAfterDeletions(QWidget *root, const QString &name)
{
    // Widgets given to deleteLater() stay children of the page until their delete event is
    // handled. Without this line the search could return a button or label the page has already
    // replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (T *child : root->findChildren<T *>())
        if (child->accessibleName() == name)
            return child;
    return nullptr;
}

// A stand-in for the outgoing-account editor: Save stores what it was given with a new
// address, Remove Account gives none, Cancel the saved account.
class AccountEditor : public QWidget
{
public:
    AccountEditor(const std::optional<MailAccount> &account, EmailUploadPage::AccountDone done)
    {
        // The accessible name is set because the tests find buttons by it. With the editor as
        // context object, the connections end when the editor is destroyed.
        auto add = [this](const QString &title, std::function<void()> action) {
            auto *button = new QPushButton(title, this);
            button->setAccessibleName(title);
            connect(button, &QPushButton::clicked, this, action);
        };
        add("Save", [account, done] {
            // Setting up a first account starts from a default MailAccount; changing one keeps its
            // other fields. The changed copy goes to `done`, and nothing is written to the
            // settings here.
            MailAccount saved = account.value_or(MailAccount{});
            saved.address = "new@example.org";
            done(saved);
        });
        add("Remove Account", [done] { done(std::nullopt); });
        // Reads the settings at the moment of the click, not the account the editor was opened
        // with, so a change stored in between is what the page receives.
        add("Cancel", [done] { done(MailAccount::saved()); });
    }
};

class EmailAndImportPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EmailUploadPage::makeAccountEditor = [](const std::optional<MailAccount> &account,
                                                EmailUploadPage::AccountDone done) {
            return new AccountEditor(account, std::move(done));
        };
    }
    void TearDown() override
    {
        // The windows are local to the tests and already gone here, so no page can ask for an
        // editor after the factory is taken away.
        EmailUploadPage::makeAccountEditor = nullptr;
        Defaults::standard().remove(MailAccount::savedKey);
        Defaults::standard().remove(SettingsPages::paneKey);
    }

    // The caller owns the window, and a page pointer taken from it is valid only as long as the
    // window is.
    std::unique_ptr<PreferencesView> openWindow(SettingsPage page)
    {
        auto view = std::make_unique<PreferencesView>();
        view->setPage(page);
        view->show();
        return view;
    }
};

} // namespace

TEST_F(EmailAndImportPagesTest, ProviderLabels)
{
    using P = MailAccount::Provider;
    // The sign-in text needs both Gmail and a value of true. iCloud with true still shows its
    // plain name, and an unset value reads like false.
    const struct
    {
        P provider;
        std::optional<bool> signIn;
        const char *label;
    } cases[] = {{P::gmail, true, "Gmail, signed in with Google"}, {P::gmail, false, "Gmail"},
                 {P::gmail, std::nullopt, "Gmail"},                {P::icloud, true, "iCloud Mail"},
                 {P::other, std::nullopt, "Other"}};
    for (const auto &c : cases) {
        MailAccount account;
        account.provider = c.provider;
        account.address = "a@b.c";
        account.googleSignIn = c.signIn;
        EXPECT_EQ(EmailUploadPage::providerLabel(account), c.label);
    }
}

TEST_F(EmailAndImportPagesTest, TheSummaryFollowsTheSavedAccountAndTheEditorsAnswer)
{
    auto view = openWindow(SettingsPage::email);
    auto *page = qobject_cast<EmailUploadPage *>(view->pageContent());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(namedAfterDeletions<QLabel>(page, "None yet: Email Photos opens a message in your computer's mail app."), nullptr);
    EXPECT_NE(SettingMark::find(page, "mail"), nullptr);
    EXPECT_NE(SettingMark::find(page, "upload"), nullptr);

    namedAfterDeletions<QPushButton>(page, "Set Up…")->click();
    ASSERT_TRUE(page->editing());
    // The button is taken away while the editor is open, so a second editor can't be started from
    // it.
    EXPECT_EQ(namedAfterDeletions<QPushButton>(page, "Set Up…"), nullptr);
    // Stored while the editor is open, so the address shown after Cancel has to come from a fresh
    // read: the editor was opened without an account.
    Defaults::standard().setValue(MailAccount::savedKey,
                                  QByteArray(R"({"provider":"Gmail","name":"","address":"me@example.org","host":"","port":465,"security":"SSL/TLS","googleSignIn":true})"));
    namedAfterDeletions<QPushButton>(page, "Cancel")->click();
    EXPECT_FALSE(page->editing());
    EXPECT_NE(namedAfterDeletions<QLabel>(page, "me@example.org"), nullptr) << "Cancel shows the account as saved";
    EXPECT_NE(namedAfterDeletions<QLabel>(page, "Gmail, signed in with Google"), nullptr);

    namedAfterDeletions<QPushButton>(page, "Change…")->click();
    namedAfterDeletions<QPushButton>(page, "Save")->click();
    EXPECT_NE(namedAfterDeletions<QLabel>(page, "new@example.org"), nullptr);

    namedAfterDeletions<QPushButton>(page, "Change…")->click();
    namedAfterDeletions<QPushButton>(page, "Remove Account")->click();
    EXPECT_FALSE(page->account());
    EXPECT_NE(namedAfterDeletions<QPushButton>(page, "Set Up…"), nullptr);
}

TEST_F(EmailAndImportPagesTest, AnUnreadableAccountReadsAsNone)
{
    // Four ways to be unreadable: cut-off JSON, an unknown provider, a record without an address,
    // and a number where bytes are expected.
    for (const QVariant &stored : {QVariant(QByteArray("{")), QVariant(QByteArray(R"({"provider":"aol","address":"x"})")),
                                   QVariant(QByteArray(R"({"provider":"icloud"})")), QVariant(qint64(3))}) {
        Defaults::standard().setValue(MailAccount::savedKey, stored);
        EXPECT_FALSE(MailAccount::saved()) << stored.toString().toStdString();
    }
    // The provider is stored by its display text, "iCloud Mail". The record has no googleSignIn
    // field and is still accepted, so that field is optional.
    Defaults::standard().setValue(MailAccount::savedKey, QByteArray(R"({"provider":"iCloud Mail","name":"X","address":"x@icloud.com","host":"","port":465,"security":"SSL/TLS"})"));
    EXPECT_EQ(MailAccount::saved()->provider, MailAccount::Provider::icloud);
}

TEST_F(EmailAndImportPagesTest, TheImportButtonShowsWhatItTookAndTheClassesInForce)
{
    // The import replaces the classes in force for the whole process, so the old ones are kept to
    // be put back at the end.
    const ColorClasses before = ColorClasses::current();
    auto view = openWindow(SettingsPage::importPM);
    auto *page = qobject_cast<PM6ImportPage *>(view->pageContent());
    ASSERT_NE(page, nullptr);
    QPushButton *button = namedAfterDeletions<QPushButton>(page, "Import from Photo Mechanic 6");
    // Nothing is there to import yet. The failure must not be recorded as an import, and the
    // button must still work for the second click.
    button->click();
    EXPECT_EQ(page->result(), "Photo Mechanic 6's settings weren't found.");
    EXPECT_FALSE(PM6Importer::imported());

    // The database file can't be created until its folder exists.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(PM6Settings::defaultPath()).path()));
    {
        // The inner block destroys the database object before the next click reads the file.
        PM6Fixture::Database database(PM6Settings::defaultPath());
        database.createTable();
        for (int number = 1; number <= 8; ++number)
            database.insert(QStringLiteral("ColorClass%1Label").arg(number),
                            PM6Fixture::textValue(QStringLiteral("Class %1").arg(number)));
        database.insert(QStringLiteral("ThumbnailLabelOne"), PM6Fixture::textValue("{filename}"));
    }
    button->click();
    // The message also names auto-advance settings and print and slide show text, although the
    // database holds nothing but class names and one label line.
    EXPECT_EQ(page->result(), "Imported: colour classes (Class 1, Class 2, Class 3, Class 4, Class 5, Class 6, Class "
                              "7, Class 8); thumbnail label lines; auto-advance settings; print and slide show text.");
    // classNames counts from zero, so index 7 is class 8.
    EXPECT_EQ(view->classNames.at(7), "Class 8");
    EXPECT_EQ(view->labels, "{filename}");

    QDir(QDir::homePath() + "/Library").removeRecursively();
    for (const char *key : {"colorClassNames", "thumbnailLabels", "importedPM6"})
        Defaults::standard().remove(QString::fromLatin1(key));
    ColorClasses::setCurrent(before);
}
