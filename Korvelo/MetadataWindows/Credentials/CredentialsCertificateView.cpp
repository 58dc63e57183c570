/*
 * Shows which kind of certificate signs exports and runs two flows: saving a signing request and
 * installing a certificate. Each flow opens a file chooser whose callback goes on to writeRequest
 * or install, so the work after the choice can also be called directly with a path. Errors thrown
 * by the identity or the file write are caught here and end up in the note through setNote. The
 * source is read from the identity once, at construction, and after that m_source is kept in step
 * by install.
 */
#include "Korvelo/MetadataWindows/Credentials/CredentialsCertificateView.h"

#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/Credentials/SigningCertificate.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Errors/Error.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

const QString CredentialsCertificateView::requestName = QStringLiteral("Korvelo-C2PA.csr");

namespace {

// Where anyone can check a signed photo's Content Credentials.
const QString verifyPage = QStringLiteral("contentcredentials.org/verify");

} // namespace

CredentialsCertificateView::CredentialsCertificateView(SigningCertificate &identity, QWidget *parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_source(identity.source())
    , m_kind(new QLabel)
    , m_noteLabel(PanelControls::helpText(QString(), PanelControls::TextSize::Caption))
{
    setAccessibleName(QStringLiteral("Content Credentials Certificate"));
    auto *heading = new QLabel(QStringLiteral("Content Credentials signing"));
    heading->setAccessibleName(heading->text());
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_kind->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PanelControls::button(QStringLiteral("Save Certificate Request…"), [this] { saveRequest(); }));
    buttons->addWidget(PanelControls::button(QStringLiteral("Install Certificate…"), [this] { installCertificate(); }));
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_kind);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("The signing key was made in this computer's keyring and can't leave it. A certificate is only "
                       "accepted if it's for that key."),
        PanelControls::TextSize::Caption));
    layout->addLayout(buttons);
    layout->addWidget(m_noteLabel);
    layout->addStretch(1);
    // Both calls need the labels made above: showKind fills the empty kind label from m_source,
    // and the empty note hides its label until there is an outcome to tell.
    showKind();
    setNote(QString());
}

void CredentialsCertificateView::saveRequest()
{
    QString request;
    try {
        // The request is made before the chooser opens, so a failure shows in the note and the
        // user is never asked for a file that couldn't be filled.
        request = m_identity.certificateRequest();
    } catch (const Korvelo::Error &error) {
        setNote(error.sentence());
        return;
    }
    // The callback holds its own copy of the request, since this method's local may be gone by the
    // time a path is chosen.
    TextFileDialogs::save(this, QStringLiteral("Save Certificate Request"), requestName,
                          [this, request](const QString &path) { writeRequest(request, path); });
}

void CredentialsCertificateView::writeRequest(const QString &request, const QString &path)
{
    try {
        AtomicFile::write(path, request.toUtf8());
    } catch (const Korvelo::Error &error) {
        setNote(error.sentence());
        return;
    }
    setNote(QStringLiteral("Saved ") + QFileInfo(path).fileName() + QStringLiteral(": send it to the certificate authority."));
}

void CredentialsCertificateView::installCertificate()
{
    // The callback takes the first path without checking, so it relies on being called with at
    // least one.
    TextFileDialogs::open(this, QStringLiteral("Install Certificate"), false,
                          [this](const QStringList &paths) { install(paths.front()); },
                          {QStringLiteral("Certificates (*.pem *.crt)"), QStringLiteral("Text files (*.txt)")});
}

void CredentialsCertificateView::install(const QString &path)
{
    // A DER certificate, or anything else that isn't UTF-8 text or has no PEM label, is
    // not what the authority's PEM answer looks like: nothing to say, nothing changes.
    const std::optional<QString> text = TextFileDialogs::utf8Text(path);
    // Only the PEM label is looked for here. Text that has it but isn't a usable certificate goes
    // on to the identity, whose error is then shown.
    if (!text || !text->contains(QLatin1String("BEGIN CERTIFICATE")))
        return;
    try {
        // Whatever is chosen in this pane is installed as production; staging and the user's own
        // certificate can't be set from here.
        m_identity.installCertificate(*text, SigningCertificate::Source::production);
    } catch (const Korvelo::Error &error) {
        setNote(error.sentence());
        return;
    }
    // Reached only when the install didn't throw, so after a failure the pane goes on describing
    // the certificate that was in use before.
    m_source = SigningCertificate::Source::production;
    showKind();
    setNote(QStringLiteral("Installed. New exports use it."));
}

void CredentialsCertificateView::setNote(const QString &note)
{
    m_note = note;
    m_noteLabel->setText(note);
    m_noteLabel->setAccessibleName(note);
    // An empty note hides the label, so it takes no room in the layout.
    m_noteLabel->setVisible(!note.isEmpty());
}

bool CredentialsCertificateView::isTest() const
{
    return m_source == SigningCertificate::Source::selfMade || m_source == SigningCertificate::Source::staging;
}

void CredentialsCertificateView::showKind()
{
    // The user's own certificate is dealt with first because isTest is false for it as well, and
    // the choice below would otherwise call it Korvelo's.
    if (m_source == SigningCertificate::Source::own) {
        m_kind->setText(QStringLiteral("Exports are signed with your own certificate."));
        m_kind->setAccessibleName(m_kind->text());
        return;
    }
    m_kind->setText(isTest() ? QStringLiteral("Exports are signed with a test certificate made on this computer. The "
                                              "signature and history check out, but viewers such as ")
                                   + verifyPage
                                   + QStringLiteral(" will say the signer isn't recognised until Korvelo's own "
                                                    "certificate is installed.")
                             : QStringLiteral("Exports are signed with Korvelo's certificate."));
    m_kind->setAccessibleName(m_kind->text());
}
