/*
 * Takes one signing identity from a self-made certificate through a staging one to a production
 * one, checking that the source it reports follows each install.
 */
#include "Korvelo/MetadataWindows/Credentials/SigningIdentity.h"

#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include <gtest/gtest.h>

// The pane's identity is the program's: the run's own in-memory identity here.
TEST(SigningIdentity, RequestsAndInstallsForTheProgramsKey)
{
    qputenv("KV_C2PA_EPHEMERAL", "");
    SigningIdentity identity;
    EXPECT_EQ(identity.source(), SigningCertificate::Source::selfMade);
    EXPECT_TRUE(identity.certificateRequest().startsWith(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----")));
    identity.installCertificate(Provenance::Identity::selfMadeChain(Provenance::Identity::key()), SigningCertificate::Source::staging);
    EXPECT_EQ(identity.source(), SigningCertificate::Source::staging);
    identity.installCertificate(Provenance::Identity::chain(), SigningCertificate::Source::production);
    EXPECT_EQ(identity.source(), SigningCertificate::Source::production);
    // The environment belongs to the whole process, so the variable is taken out again before
    // other tests run.
    qunsetenv("KV_C2PA_EPHEMERAL");
}
