#pragma once

#include "Korvelo/MetadataWindows/Credentials/SigningCertificate.h"

#include <QWidget>

class QLabel;

// "Content Credentials Certificate": which certificate signs exports, the signing request
// to send to the certificate authority, and the installation of the certificate it
// issues. Every outcome is told in the note under the buttons, never in an alert;
// cancelling a chooser, a file that isn't UTF-8 text, or one with no PEM certificate
// label leaves everything as it was.
//
// Main thread only.
class CredentialsCertificateView : public QWidget
{
    Q_OBJECT

public:
    static const QString requestName; // "Korvelo-C2PA.csr"

    explicit CredentialsCertificateView(SigningCertificate &identity, QWidget *parent = nullptr);

    // Whether exports are signed with a test certificate: neither Korvelo's nor the user's own.
    bool isTest() const;
    QString note() const { return m_note; }

    // "Save Certificate Request…" and "Install Certificate…": each asks for a file first.
    void saveRequest();
    void installCertificate();

    // After the choosers: the request written to `path`, the certificate read from it.
    void writeRequest(const QString &request, const QString &path);
    void install(const QString &path);

private:
    void setNote(const QString &note);
    void showKind();

    SigningCertificate &m_identity;
    SigningCertificate::Source m_source;
    QString m_note;
    QLabel *m_kind;
    QLabel *m_noteLabel;
};
