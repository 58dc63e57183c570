/*
 * Runs real ingests from a small tmpfs mount acting as the card, then checks the desktop notice
 * that follows. The tests first put a notification server on the session bus, because it has to
 * own the name before the run sends its notice. They then mount and fill the card, run the model
 * to its end and wait for one open notice before reading what the server recorded. A pressed
 * button goes back as a D-Bus signal, and its effect is read from the model, the alerts and the
 * mount itself.
 */
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestWindow/Wizard/CardRowText.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

#include <sys/stat.h>

namespace {

// The desktop's notification server, as far as the card-done notice needs one: it keeps
// what it is shown and presses the buttons it is told to. On a connection of its own to
// the session bus of the test (dbus-run-session), as a real server would be.
class NoticeServer : public QObject
{
    Q_OBJECT

public:
    // Holds the parts of one Notify call that the tests compare, in the order in which the calls
    // arrived.
    struct Shown
    {
        QString summary;
        QString body;
        QStringList actions;
        int timeout = -1;
    };

    NoticeServer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notice-server"))
    {
        // The object is registered before the name, so a client that finds the name owned also
        // finds the object. If the first step fails, the name is not claimed and isRegistered()
        // stays false.
        m_registered = m_bus.registerObject("/org/freedesktop/Notifications", "org.freedesktop.Notifications", this,
                                            QDBusConnection::ExportAllSlots)
            && m_bus.registerService("org.freedesktop.Notifications");
    }
    ~NoticeServer() override
    {
        // Gives up the bus name and the connection name so that the next test's server can take
        // both. m_bus still refers to the connection here, so it closes once that member is
        // destroyed.
        m_bus.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("notice-server");
    }

    bool isRegistered() const { return m_registered; }

    void press(uint id, const QString &key)
    {
        // Only slots are exported and the class declares no such signal, so the message is built
        // by hand. The id has to stay a uint: an int would change the D-Bus signature that
        // receivers match on.
        QDBusMessage signal =
            QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << key;
        m_bus.send(signal);
    }

    QList<Shown> shown;
    QList<uint> closed;

public slots:
    // The types and order of the parameters form the D-Bus signature, so even the unused ones must
    // stay. The id returned is the new length of the list: the first notice gets 1 and sits at
    // shown[0].
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int timeout)
    {
        shown.append({summary, body, actions, timeout});
        return uint(shown.size());
    }
    void CloseNotification(uint id) { closed.append(id); }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// A mounted folder lies on another device than its parent. After an unmount the path is a plain
// folder on the parent's device, or gone; a failed stat also gives false.
bool isMountPoint(const QString &path)
{
    struct stat self {};
    struct stat parent {};
    return ::stat(QFile::encodeName(path).constData(), &self) == 0
        && ::stat(QFile::encodeName(path + "/..").constData(), &parent) == 0 && self.st_dev != parent.st_dev;
}

class CardDoneNoticeTest : public RunFixture
{
protected:
    // Copies the card to a folder of the test and waits for the run's end.
    void ingest(IngestModel &model, const QString &card)
    {
        model.setPmSourceKind(IngestModel::SourceKind::cards);
        model.options().setPrimary(chosenFolder(m_base + "/Dest"));
        model.addSource(card, true, std::nullopt);
        // A failed ASSERT returns from this helper but not from the test that called it. Reading
        // and planning must be over before the blockers are looked at, as they depend on both.
        ASSERT_TRUE(allRead(model, 1));
        ASSERT_TRUE(settled(model));
        ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
        model.requestStart();
        ASSERT_TRUE(finished(model));
    }
};

} // namespace

TEST_F(CardDoneNoticeTest, theNoticeComesWhenTheCardIsCheckedAndItsEjectButtonUnmountsTheCard)
{
    NoticeServer server;
    ASSERT_TRUE(server.isRegistered());
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 30);
    IngestModel model;
    int alerts = 0;
    model.setAlert([&](const QString &, const QString &) { ++alerts; });
    ingest(model, card.path());

    // The notice goes over the bus, so the end of the run doesn't mean it has been shown yet.
    ASSERT_TRUE(Wait::until([&] { return CardDoneNotice::openCount() == 1; }));
    ASSERT_EQ(server.shown.size(), 1);
    const QString name = QFileInfo(card.path()).fileName();
    EXPECT_EQ(server.shown[0].summary, name + " is safe to remove");
    EXPECT_EQ(server.shown[0].body, "30 files copied and checked.");
    // Actions come in pairs of key and button text: "eject" is what press() sends back, "Eject" is
    // what the user reads.
    EXPECT_EQ(server.shown[0].actions, (QStringList{"eject", "Eject", "ok", "OK"}));
    EXPECT_EQ(server.shown[0].timeout, 0); // stays until answered

    server.press(1, "eject");
    ASSERT_TRUE(Wait::until([&] { return model.sources().first().ejected; }));
    EXPECT_FALSE(isMountPoint(card.path()));
    EXPECT_EQ(alerts, 0);
    // Closing is another call over the bus, so it needs its own wait. Comparing the whole list
    // also catches a wrong id or a second close.
    ASSERT_TRUE(Wait::until([&] { return server.closed == QList<uint>{1}; }));
    EXPECT_EQ(CardDoneNotice::openCount(), 0);
}

TEST_F(CardDoneNoticeTest, aBusyCardGivesOneAlertAndStaysMounted)
{
    NoticeServer server;
    ASSERT_TRUE(server.isRegistered());
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 3);
    IngestModel model;
    QStringList alerts;
    model.setAlert([&](const QString &message, const QString &informative) { alerts.append(message + " " + informative); });
    ingest(model, card.path());
    ASSERT_TRUE(Wait::until([&] { return CardDoneNotice::openCount() == 1; }));

    // Another program still has a photo open on the card.
    QFile open(card.path() + "/DCIM/100CANON/IMG_0001.JPG");
    // An open file keeps the file system busy, so the unmount is refused even though the file is
    // only being read.
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    bool ended = false;
    // Waits for the end of the attempt, since the source's ejected flag stays false when the eject
    // fails.
    QObject::connect(&model.runner(), &IngestRunner::ejectEnded, &model, [&] { ended = true; });
    server.press(uint(server.shown.size()), "eject");
    ASSERT_TRUE(Wait::until([&] { return ended; }));
    ASSERT_EQ(alerts.size(), 1);
    // The lambda joins message and detail with a space; the detail is the system's own text for
    // EBUSY.
    EXPECT_EQ(alerts[0], "“" + QFileInfo(card.path()).fileName() + "” couldn't be ejected. Device or resource busy");
    EXPECT_TRUE(isMountPoint(card.path()));
    EXPECT_FALSE(model.sources().first().ejected);
}

// A card for a project of 14 and 15 June 2025 holding a photo from 9 June 2004, which the
// default choice leaves on the card: the log, the notice and the card's status say so,
// and none of them calls the card safe.
TEST_F(CardDoneNoticeTest, aPhotoLeftOnTheCardIsNamedAndTheCardIsNeverCalledSafe)
{
    NoticeServer server;
    ASSERT_TRUE(server.isRegistered());
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    const QString folder = card.filePath("DCIM/100CANON");
    QDir().mkpath(folder);
    // Spelling out the first pair is enough to give the other two entries their type. Two photos
    // fall on the project's days and the third is 21 years too early, hence 2 copied and 1 left.
    for (const auto &[name, taken] : {std::pair{"IMG_0060.JPG", "2025:06:14 10:00:01"},
                                      {"IMG_0061.JPG", "2025:06:15 11:00:02"},
                                      {"IMG_0062.JPG", "2004:06:09 12:00:03"}}) {
        const QString path = Fixtures::writeJpeg(folder, name);
        ASSERT_TRUE(ImageFiles::exiftoolWrite({QStringLiteral("-DateTimeOriginal=") + taken}, path));
    }
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    Project wedding = project();
    wedding.firstDay = QDateTime(QDate(2025, 6, 14), QTime(0, 0), Qt::LocalTime);
    wedding.days = 2;
    wedding.save();
    IngestModel model;
    model.setProject(wedding);
    model.addSource(card.path(), true, std::nullopt);
    ASSERT_TRUE(allRead(model, 1));
    ASSERT_TRUE(settled(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));

    ASSERT_TRUE(Wait::until([&] { return CardDoneNotice::openCount() == 1; }));
    const QString name = QFileInfo(card.path()).fileName();
    // value(0) gives an empty Shown if no notice came, so the test fails on the text instead of
    // reading past the list.
    EXPECT_EQ(server.shown.value(0).summary, name + " still holds 1 photo that wasn't copied");
    EXPECT_EQ(server.shown.value(0).body, "2 files copied and checked. 1 photo was left on this card — don't format it yet.");
    QFile log(model.logURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << model.logURL().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    // The line breaks on both sides make this match a whole log line, not part of a longer one.
    EXPECT_TRUE(text.contains("\nleft on the card: IMG_0062.JPG (taken 9 Jun 2004, outside the project's days)\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nSource " + name + " verified; 1 photo left on the card: don't format it\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("safe")) << text.toStdString();
    EXPECT_EQ(CardRowText::status(model.sources().first()).text, "Verified · 1 photo left on the card · don't format yet");
}

#include "CardDoneNoticeTests.moc"
