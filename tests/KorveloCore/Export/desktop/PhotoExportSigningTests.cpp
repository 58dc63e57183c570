#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/ReferenceC2PA.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSecretService.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Photo exports that ask to sign, with the signing key in a real keyring on the test's own
// session bus (test-store mode): every file they write is signed, or none is written and
// the summary says why.
namespace {

const QString unanswered = QStringLiteral("the keyring didn't answer within 1 second");

class PhotoExportSigning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KV_C2PA_TEST_STORE", "");
        Defaults::standard().setValue(QStringLiteral("keyringWaitSeconds"), 1);
        settings.contentCredentials = true;
        for (const char *name : {"ceremony.jpg", "vows.jpg", "toast.jpg"}) {
            const Photo photo(Fixtures::writeJpeg(dir.path(), QString::fromLatin1(name)));
            items.append({photo, output(), FileName::stem(photo.url()), {}, {}, FramePlacement::centre()});
        }
    }
    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("keyringWaitSeconds"));
        qunsetenv("KV_C2PA_TEST_STORE");
    }

    // Each photo's failure line when signing couldn't be set up for `reason`.
    QStringList failuresFor(const QString &reason) const
    {
        QStringList lines;
        for (const PhotoExport::Item &item : items)
            lines.append(QFileInfo(item.photo.url()).fileName()
                         + QStringLiteral(": not saved, because Content Credentials couldn't be added (Couldn't set up signing: ")
                         + reason + QLatin1Char(')'));
        return lines;
    }

    QString output() const { return QDir(dir.path()).filePath(QStringLiteral("exports")); }
    static QStringList signingStore()
    {
        return QDir(Provenance::Identity::folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    PhotoExport::Result exported() const { return PhotoExport::run(items, settings, false, volumes); }

    QTemporaryDir dir;
    Defaults volumeSettings;
    Volumes volumes{volumeSettings};
    ExportSettings settings;
    QList<PhotoExport::Item> items;
};

} // namespace

TEST_F(PhotoExportSigning, AKeyringThatDoesNotAnswerWritesNothingAndOnceItAnswersEveryFileIsSigned)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    keyring.stall();
    const PhotoExport::Result stalled = exported();
    EXPECT_EQ(stalled.written, QStringList());
    EXPECT_EQ(stalled.failures, failuresFor(unanswered)) << stalled.failures.join(u'\n').toStdString();
    // Not a file, not even a temporary, under the export folder.
    EXPECT_EQ(QDir(output()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Back to the usual wait: the questions left waiting are answered first.
    Defaults::standard().remove(QStringLiteral("keyringWaitSeconds"));
    keyring.resume();
    const PhotoExport::Result answered = exported();
    EXPECT_EQ(answered.failures, QStringList());
    ASSERT_EQ(answered.written.size(), 3);
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(answered.written);
    for (qsizetype at = 0; at < readings.size(); ++at) {
        SCOPED_TRACE(answered.written[at].toStdString());
        EXPECT_EQ(readings[at].summary(), ReferenceC2PA::signedByTheTestSigner);
    }
}

// A locked keyring (the screen was locked mid-session) hides the key it holds: the export
// ends saying why once its password prompt is refused (at once, or after the user left it
// open past the keyring's limit), writes nothing, and neither makes a key of its own nor
// sets the certificate chain aside.
TEST_F(PhotoExportSigning, ALockedKeyringWritesNothingAndKeepsTheKeyItHolds)
{
    const struct
    {
        const char *name;
        TestSecretService::PasswordPrompt prompt;
        QString reason;
    } rows[] = {
        {"password prompt refused", TestSecretService::PasswordPrompt::refused,
         QStringLiteral("the keyring is locked; unlock it and try again")},
        {"password prompt left open, then dismissed", TestSecretService::PasswordPrompt::leftOpen,
         QStringLiteral("the keyring is locked; unlock it and try again")},
    };
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    const QByteArray chain = Provenance::Identity::chain().toUtf8();
    const QStringList store = signingStore();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(keyring.lock(row.prompt));
        // Well past the one second limit, while the export waits on the open prompt.
        if (row.prompt == TestSecretService::PasswordPrompt::leftOpen)
            QTimer::singleShot(std::chrono::seconds(3), [&keyring] { keyring.endPrompt(); });
        const PhotoExport::Result locked = exported();
        EXPECT_EQ(locked.written, QStringList());
        EXPECT_EQ(locked.failures, failuresFor(row.reason)) << locked.failures.join(u'\n').toStdString();
        EXPECT_EQ(QDir(output()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(signingStore(), store);
        EXPECT_EQ(TestFiles::contents(QDir(Provenance::Identity::folder()).filePath(QStringLiteral("certificate-chain.pem"))), chain);
    }
}

// Ctest runs each case in a process of its own, so the bus this one points at is the only
// one its keyring calls ever reach.
TEST_F(PhotoExportSigning, NoKeyringWritesNothingAndSaysSo)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const PhotoExport::Result withoutKeyring = exported();
    EXPECT_EQ(withoutKeyring.written, QStringList());
    EXPECT_EQ(withoutKeyring.failures, failuresFor(QStringLiteral("this computer has no keyring")))
        << withoutKeyring.failures.join(u'\n').toStdString();
    EXPECT_EQ(QDir(output()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
