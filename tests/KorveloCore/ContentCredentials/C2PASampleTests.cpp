#include "KorveloCore/ContentCredentials/Provenance.h"
#include "tests/support/TestSigner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Provenance::State;

namespace {

// The status codes of the active manifest's results, success or failure.
QStringList codes(const Provenance::Report &report, const char *outcome)
{
    const QJsonObject store = QJsonDocument::fromJson(report.json.toUtf8()).object();
    QStringList found;
    for (const QJsonValue &status : store[QLatin1String("validation_results")][QLatin1String("activeManifest")][QLatin1String(outcome)].toArray())
        found.append(status[QLatin1String("code")].toString());
    return found;
}

} // namespace

// Credentials written by other signing software, with what it concludes of them; read with
// no trust anchors, so an intact file is at best untrusted.
TEST(C2PASamples, ReadAsTheirMakersConclude)
{
    const struct
    {
        const char *file;
        State state;
        QStringList successes;
        QStringList failures;
        QString signedAt;
        QString summary;
    } cases[] = {
        {"C.jpg", State::untrusted,
         {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated", "assertion.dataHash.match"},
         {"signingCredential.untrusted"}, QStringLiteral("2024-08-06T21:53:37+00:00"),
         QStringLiteral("Content Credentials intact, but the signer (C2PA Test Signing Cert (C2PA Signer)) isn't on a trust list")},
        {"XCA.jpg", State::invalid, {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated"},
         {"signingCredential.untrusted", "assertion.dataHash.mismatch"}, QStringLiteral("2024-08-06T21:53:37+00:00"),
         QStringLiteral("Content Credentials broken: the picture was changed after it was signed")},
        {"E-sig-CA.jpg", State::invalid, {"assertion.dataHash.match"}, {"claimSignature.mismatch", "signingCredential.untrusted"}, {},
         QStringLiteral("Content Credentials broken: the signature doesn't match what was signed")},
        {"ocsp.jpg", State::untrusted, {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated", "assertion.dataHash.match"},
         {"signingCredential.untrusted"}, QStringLiteral("2025-08-13T16:30:55+00:00"),
         QStringLiteral("Content Credentials intact, but the signer (Adobe Inc. (Adobe C2PA)) isn't on a trust list")},
    };
    QTemporaryDir dir;
    const QString settings = TestSigner::settings({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(QString::fromLatin1(c.file)), path));
        EXPECT_TRUE(Provenance::hasCredentials(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), Provenance::toString(c.state)) << report.json.toStdString();
        const QStringList successes = codes(report, "success");
        const QStringList failures = codes(report, "failure");
        for (const QString &code : c.successes)
            EXPECT_TRUE(successes.contains(code)) << code.toStdString();
        EXPECT_FALSE(successes.contains(QStringLiteral("assertion.hashedURI.mismatch")));
        EXPECT_FALSE(failures.contains(QStringLiteral("assertion.hashedURI.mismatch")));
        EXPECT_EQ(failures.join(QLatin1Char(' ')), c.failures.join(QLatin1Char(' ')));
        EXPECT_EQ(report.signedAt, c.signedAt);
        EXPECT_EQ(report.summary(), c.summary);
    }
}
