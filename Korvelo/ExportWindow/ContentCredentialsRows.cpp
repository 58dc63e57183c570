#include "Korvelo/ExportWindow/ContentCredentialsRows.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/ExportWindow/ExportRows.h"
#include "Korvelo/ExportWindow/JobControls.h"
#include "KorveloCore/ContentCredentials/ProvenanceIdentity.h"
#include "Platform/Errors/Error.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Identity = Provenance::Identity;

namespace {

// The chosen files' bytes one after another: PEM certificates and their key may come in
// files of their own. None when nothing was chosen or a file can't be read.
std::optional<QByteArray> chosenFiles(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Choose Your Certificate and Key"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Certificates and keys (*.pem *.crt *.cer *.key *.p12 *.pfx)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QByteArray bytes;
    for (const QString &path : dialog.selectedFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bytes += file.readAll();
    }
    return bytes;
}

// PKCS #12 always has a password, even an empty one; PEM only for an encrypted key.
bool needsPassword(const QByteArray &file)
{
    return !file.contains("-----BEGIN ") || file.contains("ENCRYPTED");
}

QString signerText(Identity::Source source)
{
    switch (source) {
    case Identity::Source::production: return QStringLiteral("Signed with Korvelo's certificate.");
    case Identity::Source::own: return QStringLiteral("Signed with your own certificate.");
    case Identity::Source::selfMade:
    case Identity::Source::staging: break;
    }
    return QStringLiteral("Signed with this computer's test certificate: readers will call it untrusted.");
}

const QString noCertificate = QStringLiteral(
    "No signing certificate is set up on this computer, so nothing can be signed yet. Use your own certificate and key "
    "(PEM or PKCS #12, with its chain), or this computer's test certificate: readers will call it untrusted.");

const QString keyringAsked = QStringLiteral("Asking the keyring to keep the signing key: it may ask you to choose or type its password.");

QLabel *named(QLabel *label, const QString &name)
{
    label->setAccessibleName(name);
    return label;
}

} // namespace

ContentCredentialsRows::ContentCredentialsRows(JobControls &controls, QWidget *parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_add(controls.checkBox(QStringLiteral("Add Content Credentials (C2PA)"), [](const ExportJob &j) { return j.settings.contentCredentials; },
                              [](ExportJob &j, bool on) { j.settings.contentCredentials = on; }))
    , m_signer(named(ExportRows::note(QString()), QStringLiteral("Signing certificate")))
    , m_outcome(named(ExportRows::note(QString()), QStringLiteral("Certificate set-up")))
{
    m_add->setToolTip(QStringLiteral("Signs each photo with its history: the original (and any camera signature in it), then what "
                                     "Korvelo did. JPEG, TIFF, HEIC and WebP."));
    QPushButton *own = FormLabels::button(QStringLiteral("Use My Certificate…"), nullptr);
    QPushButton *test = FormLabels::button(QStringLiteral("Use the Test Certificate"), nullptr);
    connect(own, &QPushButton::clicked, this, &ContentCredentialsRows::chooseOwnCertificate);
    connect(test, &QPushButton::clicked, this, &ContentCredentialsRows::useTestCertificate);
    QLabel *keyring = named(ExportRows::note(QStringLiteral("Either key is kept in this computer's keyring.")), QStringLiteral("Keyring"));
    m_outcome->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *row : {ExportRows::row(QString(), {m_add}), static_cast<QWidget *>(m_signer), ExportRows::row(QString(), {own, test}),
                         static_cast<QWidget *>(keyring), static_cast<QWidget *>(m_outcome)})
        column->addWidget(row);
    // Whether this computer can sign is asked at each drawing, never kept.
    controls.onChange([this](const ExportJob &) { showCertificate(); });
}

void ContentCredentialsRows::showCertificate()
{
    const bool signing = Identity::signingAvailable();
    m_add->setEnabled(signing);
    m_signer->setText(signing ? signerText(Identity::source()) : noCertificate);
}

void ContentCredentialsRows::setUp(const std::function<void()> &step)
{
    m_outcome->setText(keyringAsked);
    m_outcome->show();
    try {
        step();
        m_outcome->hide();
    } catch (const Korvelo::Error &error) {
        m_outcome->setText(error.sentence());
    }
    m_controls.refresh();
}

void ContentCredentialsRows::chooseOwnCertificate()
{
    const std::optional<QByteArray> file = chosenFiles(window());
    if (!file)
        return;
    QString password;
    if (needsPassword(*file)) {
        bool given = false;
        password = QInputDialog::getText(window(), QStringLiteral("Certificate Password"),
                                         QStringLiteral("The password of your certificate's key:"), QLineEdit::Password, QString(), &given);
        if (!given)
            return;
    }
    setUp([&] { Identity::useOwnCertificate(*file, password); });
}

void ContentCredentialsRows::useTestCertificate()
{
    setUp([] { Identity::useTestCertificate(); });
}
