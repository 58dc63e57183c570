#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

// The reference Content Credentials reader, the C2PA SDK built for WebAssembly, run under
// node on the files a test made: an independent judge of what the program signs. A reader
// that doesn't run is a test failure, never a reading of "no credentials".
namespace ReferenceC2PA {

struct Reading
{
    bool active = false;     // whether the file has an active manifest
    QString state;           // "Valid", "Invalid", "Trusted"; empty with an error
    QStringList codes;       // the active manifest's failure codes
    QString error;           // what the reader gave instead of a reading ("C2pa(JumbfNotFound)")
    QStringList successes;   // what the reader found sound in the active manifest ("claimSignature.validated")
    QStringList ingredients; // the active manifest's: "wedding.jpg (parentOf)", ", with its credentials" when it has its own
    QString signer;          // the common name of the active manifest's signing certificate

    // One line to compare: the state and its codes ("Valid: signingCredential.untrusted"),
    // "no active manifest", or the error.
    std::string summary() const;
};

// What the reader says of a file the program signed with its test signer, whom no trust
// list knows.
inline const std::string signedByTheTestSigner = "Valid: signingCredential.untrusted";

// One run of the reader for many files (it is slow to start), in the order given.
QList<Reading> read(const QStringList &paths);

} // namespace ReferenceC2PA
