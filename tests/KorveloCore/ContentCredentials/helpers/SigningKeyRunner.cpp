// The signing identity asked from a process of its own, for tests that check every
// process of the program signs with one key.
//
//   signing-key-runner
//       prints the signing key's public key (DER, hexadecimal) and exits 0, or prints the
//       failure's sentence and exits 1.
#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        std::puts(Provenance::Identity::key().publicKey().toHex().constData());
        return 0;
    } catch (const Korvelo::Error &error) {
        std::puts(error.sentence().toUtf8().constData());
        return 1;
    }
}
