/*
 * Checks how snapshots are stored, listed, read back and named. Each kind has its own settings
 * key, under which a table maps names to JSON bytes; saving and deleting change one name and keep
 * the other entries. Asking for a name opens modal windows that block the test, so the helpers
 * start a timer beforehand, which finds the open window and answers it from within its event loop.
 * The fixture removes the keys after each test.
 */
#include "Korvelo/Common/Snapshots/Snapshots.h"

#include "Platform/Settings/Defaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Snapshots::Kind;

// Clicks the button titled `title` of the modal window of type T as soon as one shows,
// after `prepare` has had it; the window's text lands in `shown`.
template <typename T>
void answerNext(const QString &title, std::function<void(T *)> prepare = {}, QString *shown = nullptr)
{
    // On the heap because it must outlive this call: the window opens only after the helper has
    // returned.
    auto *poll = new QTimer;
    // Captures by value, since the parameters are gone when the timer fires. Only the pointer
    // shown is copied, so the caller's string must live until the window is answered.
    QObject::connect(poll, &QTimer::timeout, [=] {
        // A poll for QMessageBox passes over the name dialog and keeps waiting, so both polls can
        // be started up front. A QDialog poll would match a message box too, as that is a
        // subclass, but the name dialog comes first and uses it up.
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window)
            return;
        // Stopped before the click, because the click can open the next modal window and run its
        // event loop inside this call, where a live timer would fire again.
        poll->stop();
        poll->deleteLater();
        if (prepare)
            prepare(window);
        if (shown)
            if (auto *box = qobject_cast<QMessageBox *>(window))
                *shown = box->text();
        // The title must match exactly: without a match nothing is clicked, and the window stays
        // open with its poll already stopped. Returning with the click avoids touching the list
        // after the window may have closed.
        for (QAbstractButton *button : window->template findChildren<QAbstractButton *>())
            if (button->text() == title)
                return button->click();
    });
    // An interval of 0 fires on each pass of the event loop, so the first check comes once the
    // modal window runs its own.
    poll->start(0);
}

// Replaces whatever name the dialog suggests with text, then clicks the button. Must be called
// before the dialog is opened.
void typeName(const QString &text, const QString &button)
{
    answerNext<QDialog>(button, [text](QDialog *dialog) { dialog->findChild<QLineEdit *>()->setText(text); });
}

struct SnapshotsTest : testing::Test
{
    void TearDown() override
    {
        // Removes whole keys, so damaged tables written directly by a test go too.
        for (Kind kind : {Kind::MetadataTemplate, Kind::Rename, Kind::InfoText, Kind::Ingest, Kind::FieldLayout})
            Defaults::standard().remove(Snapshots::key(kind));
    }
};

} // namespace

TEST_F(SnapshotsTest, KindsHaveTheirOwnKeysAndNoOthers)
{
    EXPECT_EQ(Snapshots::key(Kind::InfoText), QStringLiteral("snapshots.infoText"));
    EXPECT_EQ(Snapshots::kindFrom(QStringLiteral("fieldLayout")), Kind::FieldLayout);
    // Case counts: the name of this kind is "infoText", so "InfoText" matches none.
    EXPECT_FALSE(Snapshots::kindFrom(QStringLiteral("InfoText")));
}

TEST_F(SnapshotsTest, ATextIsStoredAsItsJsonAndReadBack)
{
    Snapshots::save(QStringLiteral("{Filename} \u00B7 \"ISO\""), QStringLiteral("Client"), Kind::InfoText);
    // The stored form is a JSON string: surrounded by quotes, its inner quotes escaped, the middle
    // dot kept as UTF-8.
    EXPECT_EQ(Snapshots::all(Kind::InfoText).value(QStringLiteral("Client")),
              QByteArray("\"{Filename} \u00B7 \\\"ISO\\\"\""));
    EXPECT_EQ(Snapshots::loadText(QStringLiteral("Client"), Kind::InfoText), QStringLiteral("{Filename} \u00B7 \"ISO\""));
    // The same name in another kind is another snapshot.
    EXPECT_FALSE(Snapshots::load(QStringLiteral("Client"), Kind::Rename));
}

TEST_F(SnapshotsTest, ABlobThatIsNoJsonLoadsAsNothing)
{
    // saveData takes raw bytes, which lets the test store something that is not JSON.
    Snapshots::saveData("not json", QStringLiteral("Old"), Kind::InfoText);
    Snapshots::save(QJsonObject{{QStringLiteral("template"), QStringLiteral("A")}}, QStringLiteral("Object"),
                    Kind::InfoText);
    EXPECT_FALSE(Snapshots::load(QStringLiteral("Old"), Kind::InfoText));
    // An object is valid JSON, so load returns it, but loadText accepts only a string.
    EXPECT_FALSE(Snapshots::loadText(QStringLiteral("Object"), Kind::InfoText));
    EXPECT_TRUE(Snapshots::load(QStringLiteral("Object"), Kind::InfoText)->isObject());
}

TEST_F(SnapshotsTest, NamesFollowTheFileManagersOrder)
{
    for (const char *name : {"Wedding 10", "client", "Wedding 2", "Birthday"})
        Snapshots::save(QStringLiteral("x"), QString::fromUtf8(name), Kind::Rename);
    // Case is ignored and digits compare as numbers. Comparing plain character codes would put
    // "client" last and "Wedding 10" before "Wedding 2".
    EXPECT_EQ(Snapshots::names(Kind::Rename),
              (QStringList{"Birthday", "client", "Wedding 2", "Wedding 10"}));
}

TEST_F(SnapshotsTest, OneEntryThatIsNoBlobLosesNoOtherSnapshotAcrossASaveAndADelete)
{
    // One entry holds bytes as a snapshot should, the other a number, which the list of names must
    // leave out.
    Defaults::standard().setValue(Snapshots::key(Kind::InfoText),
                                  QVariantMap{{QStringLiteral("Kept"), QByteArray("\"a\"")},
                                              {QStringLiteral("Damaged"), qint64(7)}});
    EXPECT_EQ(Snapshots::names(Kind::InfoText), QStringList{QStringLiteral("Kept")});

    Snapshots::save(QStringLiteral("b"), QStringLiteral("New"), Kind::InfoText);
    // Deleting a name that isn't there must also leave the other entries alone.
    Snapshots::remove(QStringLiteral("Absent"), Kind::InfoText);

    EXPECT_EQ(Snapshots::names(Kind::InfoText), (QStringList{QStringLiteral("Kept"), QStringLiteral("New")}));
    // The entry it can't read stays in the stored table for whoever can.
    EXPECT_EQ(Defaults::standard().dictionaryValue(Snapshots::key(Kind::InfoText))->value(QStringLiteral("Damaged")),
              QVariant(qint64(7)));
}

TEST_F(SnapshotsTest, ATableOfTheWrongShapeReadsEmptyAndIsReplacedByTheNextSave)
{
    // A plain string stands where the table of names is expected.
    Defaults::standard().setValue(Snapshots::key(Kind::Rename), QStringLiteral("garbage"));
    EXPECT_TRUE(Snapshots::all(Kind::Rename).isEmpty());
    Snapshots::save(QStringLiteral("t"), QStringLiteral("One"), Kind::Rename);
    EXPECT_EQ(Snapshots::names(Kind::Rename), QStringList{QStringLiteral("One")});
}

TEST_F(SnapshotsTest, DeletingRemovesOnlyThatName)
{
    Snapshots::save(QStringLiteral("a"), QStringLiteral("A"), Kind::Ingest);
    Snapshots::save(QStringLiteral("b"), QStringLiteral("B"), Kind::Ingest);
    Snapshots::remove(QStringLiteral("A"), Kind::Ingest);
    EXPECT_EQ(Snapshots::names(Kind::Ingest), QStringList{QStringLiteral("B")});
}


TEST_F(SnapshotsTest, AskingForANameTrimsItRefusesBlanksAndAsksBeforeReplacing)
{
    Snapshots::save(QStringLiteral("x"), QStringLiteral("Client 10"), Kind::Rename);
    // "  Client 2" with its trailing tab is trimmed to a new name and returned without a question.
    // "Client 10" is taken, so Save leads to the question, and its answer decides between the name
    // and none.
    const struct
    {
        const char *typed;
        const char *button;
        const char *replaceAnswer; // none: no question expected
        std::optional<QString> name;
    } cases[] = {
        {"  Client 2\t", "Save", nullptr, QStringLiteral("Client 2")},
        {" \t ", "Save", nullptr, std::nullopt},
        {"Client 2", "Cancel", nullptr, std::nullopt},
        {"Client 10", "Save", "Replace", QStringLiteral("Client 10")},
        {"Client 10", "Save", "Cancel", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Has to come before askName, which does not return until its windows are closed.
        typeName(QString::fromUtf8(c.typed), QString::fromLatin1(c.button));
        QString question;
        // Started only when a question is expected; otherwise the poll would go on waiting and
        // answer a later row's question.
        if (c.replaceAnswer)
            answerNext<QMessageBox>(QString::fromLatin1(c.replaceAnswer), {}, &question);
        EXPECT_EQ(Snapshots::askName(Kind::Rename, QStringLiteral("Client")), c.name);
        if (c.replaceAnswer)
            EXPECT_EQ(question, QStringLiteral("Replace the preset-snapshot \u201CClient 10\u201D?"));
    }
    // Still the old value, although one row chose Replace: askName only settles the name, and
    // storing is left to its caller.
    EXPECT_EQ(Snapshots::load(QStringLiteral("Client 10"), Kind::Rename), QJsonValue(QStringLiteral("x")));
}
