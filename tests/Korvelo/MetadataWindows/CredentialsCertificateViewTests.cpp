/*
 * Checks the certificate pane from button press to note, with a fake signing identity in place of
 * a real key. choose() presses a button and answers the file chooser that opens; the pane then
 * reads or writes the chosen file and, when installing, hands its text to the identity. A refusal
 * comes back as a thrown Korvelo::Error whose text the pane shows as its note, while a success
 * changes the identity's source, from which the pane's wording follows. The fixture's pane and
 * identity live through a whole test, so a later step meets the note and certificate left by an
 * earlier one.
 */
#include "Korvelo/MetadataWindows/Credentials/CredentialsCertificateView.h"
#include "Korvelo/MetadataWindows/Credentials/SigningCertificate.h"

#include "Platform/Errors/Error.h"
#include "tests/support/Named.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/TmpfsMount.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString testText = QStringLiteral(
    "Exports are signed with a test certificate made on this computer. The signature and history check out, but "
    "viewers such as contentcredentials.org/verify will say the signer isn't recognised until Korvelo's own "
    "certificate is installed.");
const QString ownText = QStringLiteral("Exports are signed with Korvelo's certificate.");
// Thrown by the fake identity below and expected as the pane's note, so an error's text has to
// reach the user unchanged.
const QString wrongKey = QStringLiteral("That certificate is for a different signing key, not this computer's. Nothing was changed.");
const QString noCertificate = QStringLiteral("That file has no certificate in it.");

// The signing identity's checks as the pane meets them: only `accepted` is this
// computer's key; a text with no certificate in it is refused as such.
class FakeIdentity : public SigningCertificate
{
public:
    FakeIdentity(Source source, QByteArray accepted)
        : m_source(source)
        , m_accepted(std::move(accepted))
    {
    }

    Source source() const override { return m_source; }
    // Gives the same text on each successful call, so a test can ask again and compare the answer
    // with the file the pane saved.
    QString certificateRequest() override
    {
        if (!requestFailure.isEmpty())
            throw Korvelo::Error(requestFailure);
        return QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n-----END CERTIFICATE REQUEST-----\n");
    }
    void installCertificate(const QString &pem, Source source) override
    {
        // This check comes first, so a text that merely mentions a certificate is refused as
        // holding none, not as belonging to another key.
        if (!pem.contains(QLatin1String("MII")))
            throw Korvelo::Error(noCertificate);
        if (!pem.contains(QString::fromLatin1(m_accepted)))
            throw Korvelo::Error(wrongKey);
        // Reached only when both checks have passed: a refusal leaves the list and the source as
        // they were. The source is the caller's, so it also shows what the pane asked for.
        installed.append(pem);
        m_source = source;
    }

    QString requestFailure;
    QStringList installed;

private:
    Source m_source;
    QByteArray m_accepted;
};

class CertificatePaneTest : public testing::Test
{
protected:
    QPushButton *button(const QString &name)
    {
        for (auto *candidate : view.findChildren<QPushButton *>())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    // isVisibleTo() asks whether the label would be seen if the pane were shown, so this also
    // works before show(), and a hidden label with the right text doesn't count.
    bool says(const QString &text)
    {
        for (auto *label : view.findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(&view))
                return true;
        return false;
    }
    // Presses `name` and chooses `path` in the file chooser it opens; a null path cancels.
    void choose(const QString &name, const QString &path)
    {
        button(name)->click();
        auto *chooser = view.findChild<QFileDialog *>();
        // An ASSERT returns from the function it stands in, so choose() has to stay void, and a
        // failure here ends the helper but not the calling test.
        ASSERT_NE(chooser, nullptr);
        if (path.isNull()) {
            chooser->reject();
        } else {
            // The file is selected by its bare name below, so the directory it is looked up in has
            // to be set first.
            chooser->setDirectory(QFileInfo(path).path());
            chooser->selectFile(QFileInfo(path).fileName());
            static_cast<QDialog *>(chooser)->accept();
        }
        // No event loop runs here, so deletions put off with deleteLater() happen only when sent
        // by hand. A closed chooser still waiting for its deletion could be found again by the
        // next findChild().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        TestFiles::put(path, bytes);
        return path;
    }

    QTemporaryDir folder;
    TestSigner ours;
    TestSigner someoneElse;
    // Accepts only the PEM of `ours`, so one from `someoneElse` is a real certificate for the
    // wrong key. Declared after `ours` and before `view`, which are its source and its user.
    FakeIdentity identity{SigningCertificate::Source::selfMade, ours.anchorPem()};
    CredentialsCertificateView view{identity};
};

} // namespace

TEST_F(CertificatePaneTest, TheTestTextUntilARightCertificateInstalls)
{
    view.show();
    EXPECT_TRUE(says(testText));
    EXPECT_TRUE(view.isTest());
    choose("Install Certificate…", put("other.pem", someoneElse.anchorPem()));
    EXPECT_EQ(view.note(), wrongKey);
    EXPECT_TRUE(says(testText)) << "nothing changed";
    EXPECT_TRUE(identity.installed.isEmpty());

    choose("Install Certificate…", put("Korvelo.pem", ours.anchorPem()));
    EXPECT_EQ(view.note(), "Installed. New exports use it.");
    EXPECT_TRUE(says("Installed. New exports use it."));
    EXPECT_TRUE(says(ownText));
    EXPECT_EQ(identity.source(), SigningCertificate::Source::production);
}

TEST_F(CertificatePaneTest, OnlyAProductionCertificateOrTheUsersOwnCountsAsNoTest)
{
    for (const auto &[source, isTest] : {std::pair{SigningCertificate::Source::selfMade, true},
                                         std::pair{SigningCertificate::Source::staging, true},
                                         std::pair{SigningCertificate::Source::production, false},
                                         std::pair{SigningCertificate::Source::own, false}}) {
        FakeIdentity installed(source, {});
        CredentialsCertificateView pane(installed);
        EXPECT_EQ(pane.isTest(), isTest);
    }
    // The user's own certificate has a sentence of its own, apart from the one for Korvelo's.
    FakeIdentity own(SigningCertificate::Source::own, {});
    CredentialsCertificateView pane(own);
    pane.show();
    EXPECT_NE(withText<QLabel>(pane, QStringLiteral("Exports are signed with your own certificate.")), nullptr);
}

TEST_F(CertificatePaneTest, FilesThatHoldNoPemCertificateDoNothingOrSaySo)
{
    const QByteArray der("\x30\x82\x03\x0a\x30\x82\x02\xb2\xa0\x03\x02\x01\x02\xff\xfe", 15);
    choose("Save Certificate Request…", QString()); // cancelled: no note
    EXPECT_EQ(view.note(), "");
    choose("Install Certificate…", put("Korvelo.crt", der));
    EXPECT_EQ(view.note(), "") << "DER is not text";
    // The label is right, so only the encoding can stop this file: in UTF-8 the byte E9 must be
    // followed by continuation bytes, and the letter t isn't one.
    choose("Install Certificate…", put("latin1.pem", "-----BEGIN CERTIFICATE-----\n\xe9t\xe9\n"));
    EXPECT_EQ(view.note(), "") << "not UTF-8";
    choose("Install Certificate…", put("notes.txt", "no label here"));
    EXPECT_EQ(view.note(), "");
    // The label inside a sentence is enough for the pane to pass the text on; it is the identity
    // that finds no certificate and refuses it.
    choose("Install Certificate…", put("label.txt", "Paste it after BEGIN CERTIFICATE here."));
    EXPECT_EQ(view.note(), noCertificate);
    EXPECT_TRUE(identity.installed.isEmpty());
}

TEST_F(CertificatePaneTest, ASavedRequestIsNamedInTheNote)
{
    choose("Save Certificate Request…", folder.filePath(CredentialsCertificateView::requestName));
    EXPECT_EQ(view.note(), "Saved Korvelo-C2PA.csr: send it to the certificate authority.");
    QFile saved(folder.filePath("Korvelo-C2PA.csr"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), identity.certificateRequest());

    choose("Save Certificate Request…", folder.filePath("request.pem"));
    EXPECT_EQ(view.note(), "Saved request.pem: send it to the certificate authority.");
    choose("Save Certificate Request…", QString());
    EXPECT_EQ(view.note(), "Saved request.pem: send it to the certificate authority.") << "a cancel keeps the note";

    identity.requestFailure = "The signing key can't be read.";
    // Pressed directly because choose() insists on a chooser. The request is made before one
    // opens, so a failure leaves nothing to choose a place for.
    button("Save Certificate Request…")->click();
    EXPECT_EQ(view.note(), "The signing key can't be read.");
    EXPECT_EQ(view.findChild<QFileDialog *>(), nullptr) << "no chooser without a request";
}

TEST_F(CertificatePaneTest, ARequestThatCantBeWrittenSaysWhyInTheNote)
{
    // A read-only mount refuses writes even to root, whom file permissions wouldn't stop. Where
    // mounting isn't possible the test is skipped.
    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted() || !volume.remountReadOnly())
        GTEST_SKIP() << volume.reason().toStdString();
    // Called without the chooser, so that the failure met is that of the write itself.
    view.writeRequest(identity.certificateRequest(), volume.filePath("Korvelo-C2PA.csr"));
    EXPECT_TRUE(view.note().contains("Korvelo-C2PA.csr")) << view.note().toStdString();
    EXPECT_FALSE(view.note().startsWith("Saved ")) << view.note().toStdString();
    EXPECT_FALSE(QFile::exists(volume.filePath("Korvelo-C2PA.csr")));
}
