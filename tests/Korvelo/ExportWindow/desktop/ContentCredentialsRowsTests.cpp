#include "Korvelo/ExportWindow/ContentCredentialsRows.h"

#include "Korvelo/ExportWindow/JobControls.h"
#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/ReferenceC2PA.h"
#include "tests/support/TestSecretService.h"
#include "tests/support/Wait.h"

#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The export window's Content Credentials rows as a new user meets them: no certificate
// yet, and the two ways to set one up, with a real keyring on the test's own session bus.
namespace {

const QString noCertificate = QStringLiteral(
    "No signing certificate is set up on this computer, so nothing can be signed yet. Use your own certificate and key "
    "(PEM or PKCS #12, with its chain), or this computer's test certificate: readers will call it untrusted.");
const QString askingTheKeyring =
    QStringLiteral("Asking the keyring to keep the signing key: it may ask you to choose or type its password.");
const QString signerName = QStringLiteral("Anna Marsh Wedding Photography");

// Answers the next password dialog with `password`, as a user typing it and pressing OK.
void answerPassword(const QString &password)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, password] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), password);
        dialog->accept();
    });
    poll->start();
}

class ContentCredentialsRowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyring.isRunning());
        rows = new ContentCredentialsRows(controls);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(rows);
        controls.refresh();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { Defaults::standard().remove(QStringLiteral("keyringWaitSeconds")); }

    // A certificate authority of the test's own and below it a P-256 certificate for
    // `purpose`, made by OpenSSL: "root.pem", "signer.key", "signer.pem" in the folder.
    void makeCertificates(const QString &purpose) const
    {
        const QString extensions = folder.filePath("signer.ext");
        QFile ext(extensions);
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=" + purpose.toLatin1()
                  + "\nsubjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n");
        ext.close();
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "root.key", "-out",
                 "root.pem", "-days", "30", "-subj", "/CN=Studio Test Root/O=Studio Test", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "signer.key"});
        openssl({"req", "-new", "-key", "signer.key", "-subj", "/CN=" + signerName + "/O=Anna Marsh", "-out", "signer.csr"});
        openssl({"x509", "-req", "-in", "signer.csr", "-CA", "root.pem", "-CAkey", "root.key", "-set_serial", "7", "-days", "30",
                 "-extfile", "signer.ext", "-out", "signer.pem"});
    }
    void openssl(const QStringList &arguments) const
    {
        QProcess run;
        run.setWorkingDirectory(folder.path());
        run.start(QStringLiteral("openssl"), arguments);
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }
    // The certificate, its authority and its key in one PEM file, the key last.
    QString pemBundle() const
    {
        QByteArray bundle;
        for (const char *name : {"signer.pem", "root.pem", "signer.key"}) {
            QFile part(folder.filePath(name));
            EXPECT_TRUE(part.open(QIODevice::ReadOnly));
            bundle += part.readAll();
        }
        const QString path = folder.filePath("bundle.pem");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bundle);
        return path;
    }
    QString pkcs12(const QString &password) const
    {
        openssl({"pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-certfile", "root.pem", "-passout",
                 "pass:" + password, "-out", "signer.p12"});
        return folder.filePath("signer.p12");
    }

    QPushButton *button(const QString &name) const
    {
        QPushButton *found = named<QPushButton>(rows, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLabel *label(const QString &name) const { return named<QLabel>(rows, name); }
    QString outcome() const
    {
        QLabel *shown = label(QStringLiteral("Certificate set-up"));
        return shown->isVisible() ? shown->text() : QString();
    }

    // One photo exported and signed as the export engine signs it; the reader's view.
    ReferenceC2PA::Reading exportedAndRead() const
    {
        ExportSettings settings;
        settings.contentCredentials = true;
        const Photo photo(Fixtures::writeJpeg(folder.path(), QStringLiteral("vows.jpg")));
        Defaults volumeSettings;
        Volumes volumes{volumeSettings};
        const QString output = QDir(folder.path()).filePath(QStringLiteral("exports"));
        const PhotoExport::Result result =
            PhotoExport::run({{photo, output, FileName::stem(photo.url()), {}, {}, FramePlacement::centre()}}, settings, false, volumes);
        EXPECT_EQ(result.failures, QStringList());
        const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(result.written);
        return readings.isEmpty() ? ReferenceC2PA::Reading{} : readings.first();
    }

    TestSecretService keyring;
    QTemporaryDir folder;
    ExportDialogModel model{{}, [](int) { return Variables::Context(QString(), PhotoInfo()); }};
    JobControls controls{model};
    QWidget window;
    ContentCredentialsRows *rows = nullptr;
};

} // namespace

TEST_F(ContentCredentialsRowsTest, ANewUserSeesTheRowAndWhyNothingCanBeSignedYet)
{
    auto *add = named<QCheckBox>(rows, QStringLiteral("Add Content Credentials (C2PA)"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(label(QStringLiteral("Signing certificate"))->text(), noCertificate);
    for (const QString &way : {QStringLiteral("Use My Certificate…"), QStringLiteral("Use the Test Certificate")})
        EXPECT_TRUE(button(way)->isVisible()) << way.toStdString();
    EXPECT_TRUE(label(QStringLiteral("Keyring"))->isVisible());
}

TEST_F(ContentCredentialsRowsTest, TheTestCertificateSignsAndIsCalledUntrusted)
{
    button(QStringLiteral("Use the Test Certificate"))->click();
    EXPECT_EQ(outcome(), QString());
    EXPECT_EQ(label(QStringLiteral("Signing certificate"))->text(),
              QStringLiteral("Signed with this computer's test certificate: readers will call it untrusted."));
    EXPECT_TRUE(named<QCheckBox>(rows, QStringLiteral("Add Content Credentials (C2PA)"))->isEnabled());
    EXPECT_EQ(exportedAndRead().summary(), ReferenceC2PA::signedByTheTestSigner);
}

// The user's own certificate, with the key purposes the reference reader takes for
// signing, as PEM (key and chain in one file) and as PKCS #12 behind a password: the key
// goes to the keyring and the reader names the user as the signer.
TEST_F(ContentCredentialsRowsTest, MyOwnCertificateSignsWithMyName)
{
    const struct
    {
        const char *name;
        QString purpose;
        bool pkcs12;
    } cases[] = {
        {"PEM, document signing", QStringLiteral("1.3.6.1.5.5.7.3.36"), false},
        {"PKCS #12, e-mail protection", QStringLiteral("emailProtection"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeCertificates(c.purpose);
        const QString file = c.pkcs12 ? pkcs12(QStringLiteral("chapel")) : pemBundle();
        answerFileDialog(file);
        if (c.pkcs12)
            answerPassword(QStringLiteral("chapel"));
        button(QStringLiteral("Use My Certificate…"))->click();
        EXPECT_EQ(outcome(), QString());
        EXPECT_EQ(label(QStringLiteral("Signing certificate"))->text(), QStringLiteral("Signed with your own certificate."));
        const ReferenceC2PA::Reading reading = exportedAndRead();
        EXPECT_EQ(reading.signer, signerName);
        EXPECT_EQ(reading.summary(), ReferenceC2PA::signedByTheTestSigner); // the test's own authority is on no trust list
    }
}

TEST_F(ContentCredentialsRowsTest, ACertificateNotMeantForSigningIsRefusedAndChangesNothing)
{
    makeCertificates(QStringLiteral("serverAuth"));
    answerFileDialog(pemBundle());
    button(QStringLiteral("Use My Certificate…"))->click();
    EXPECT_EQ(outcome(), QStringLiteral("That certificate isn't meant for signing: its key purposes name neither document "
                                        "signing nor e-mail protection. Nothing was changed."));
    EXPECT_EQ(label(QStringLiteral("Signing certificate"))->text(), noCertificate);
}

// The first signing key makes the keyring ask for a password: the rows say so first, and
// a prompt the user is still answering is waited for past the keyring's limit.
TEST_F(ContentCredentialsRowsTest, TheKeyringIsAnnouncedAndItsOpenPromptWaitedFor)
{
    Defaults::standard().setValue(QStringLiteral("keyringWaitSeconds"), 1);
    ASSERT_TRUE(keyring.lock(TestSecretService::PasswordPrompt::leftOpen));
    QString whileAsking;
    // Three limits into the wait, the prompt still open: what the rows say, then the user
    // dismisses the prompt.
    QTimer::singleShot(std::chrono::seconds(3), [&] {
        whileAsking = outcome();
        keyring.endPrompt();
    });
    button(QStringLiteral("Use the Test Certificate"))->click();
    EXPECT_EQ(whileAsking, askingTheKeyring);
    EXPECT_EQ(outcome().toStdString(), "Couldn't set up signing: the keyring refused the key");
}

// A keyring that is there but frozen is named as one that didn't answer, never as none,
// with the usual limit, which the keyring library's own (about 25 seconds, once it has
// spoken to the keyring) comes before.
TEST_F(ContentCredentialsRowsTest, AFrozenKeyringIsOneThatDidNotAnswer)
{
    button(QStringLiteral("Use the Test Certificate"))->click();
    ASSERT_EQ(outcome(), QString());
    keyring.stall();
    button(QStringLiteral("Use the Test Certificate"))->click();
    EXPECT_EQ(outcome().toStdString(), "Couldn't set up signing: the keyring didn't answer within 30 seconds");
}
