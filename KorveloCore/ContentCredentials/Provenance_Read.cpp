#include "KorveloCore/ContentCredentials/Provenance.h"

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "Platform/Process/InstalledResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Provenance {

namespace {

const QString trustListFile = QStringLiteral("C2PA-TRUST-LIST.pem");
const QString relativeTrustFolder = QStringLiteral("Resources/C2PA");
// How many places, from a starting point upwards, may hold the trust folder.
constexpr int placesUpwards = 8;

// RAW types whose credentials the reader can't read: said so rather than "none".
const QSet<QString> &rawExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("cr3"), QStringLiteral("raf"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("cr2"),
        QStringLiteral("crw"), QStringLiteral("pef"), QStringLiteral("srw"), QStringLiteral("3fr"), QStringLiteral("iiq"),
        QStringLiteral("x3f"), QStringLiteral("erf"), QStringLiteral("mrw"), QStringLiteral("rwl"),
    };
    return extensions;
}

std::optional<QString> trustFolderAbove(const QString &start)
{
    QString place = QFileInfo(start).absoluteFilePath();
    for (int i = 0; i < placesUpwards; ++i) {
        const QString candidate = QDir(place).filePath(relativeTrustFolder);
        if (QFileInfo(QDir(candidate).filePath(trustListFile)).isFile())
            return candidate;
        const QString parent = QFileInfo(place).absolutePath();
        if (parent == place)
            break;
        place = parent;
    }
    return std::nullopt;
}

// A missing or unreadable trust file counts as empty: the check then trusts fewer signers.
// No folder trusts nobody; a relative one would be read from the working directory.
QString trustFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString settingsText(bool interim)
{
    const QString folder = trustFolder();
    QStringList anchors{trustFile(folder, trustListFile), trustFile(folder, QStringLiteral("C2PA-TSA-TRUST-LIST.pem"))};
    QJsonObject trust{
        {QStringLiteral("verify_trust_list"), true},
        {QStringLiteral("trust_config"), trustFile(folder, QStringLiteral("ITL-store.cfg"))},
    };
    if (interim) {
        anchors.append(trustFile(folder, QStringLiteral("ITL-anchors.pem")));
        trust.insert(QStringLiteral("allowed_list"), trustFile(folder, QStringLiteral("ITL-allowed.sha256.txt")));
    }
    trust.insert(QStringLiteral("trust_anchors"), anchors.join(QLatin1Char('\n')));
    const QJsonObject verify{
        {QStringLiteral("verify_after_reading"), true}, {QStringLiteral("verify_trust"), true},
        {QStringLiteral("verify_timestamp_trust"), true}, {QStringLiteral("ocsp_fetch"), false},
        {QStringLiteral("remote_manifest_fetch"), false},
    };
    const QJsonObject settings{{QStringLiteral("version"), 1}, {QStringLiteral("trust"), trust}, {QStringLiteral("verify"), verify}};
    return QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
}

Report attempt(const QString &path, const QString &mimeType, const QString &settings)
{
    return parse(C2PA::Reader(C2PA::Settings::fromJson(settings), mimeType, path).json());
}

// Only the reader's own codes for an absent store mean "none": any other failure that
// happens to say "not found" (a missing ingredient, a missing certificate) is damage, and
// reading it as "no credentials" would hide it.
bool meansNotFound(const QString &description)
{
    for (const char *code : {"JumbfNotFound", "ManifestNotFound"}) {
        if (description.startsWith(QLatin1String(code)))
            return true;
    }
    return false;
}

// The interim list can only improve on an untrusted verdict: when its attempt fails, the
// first report, already complete, stands rather than turning genuine credentials "broken".
Report withInterim(const Report &first, const QString &path, const QString &mimeType, const QString &interim)
{
    try {
        Report second = attempt(path, mimeType, interim);
        if (second.state != State::trusted)
            return first;
        second.state = State::interim;
        return second;
    } catch (const std::exception &) {
        return first;
    }
}

} // namespace

QString trustFolderFrom(const QString &resources, const QString &executable)
{
    const QString bundled = QDir(resources).filePath(QStringLiteral("C2PA"));
    if (!resources.isEmpty() && QFileInfo(bundled).isDir())
        return bundled;
    if (!executable.isEmpty()) {
        if (const auto found = trustFolderAbove(executable))
            return *found;
    }
    return {};
}

QString resourceFolder()
{
    // Without an application object (tools, benchmarks) the executable is not known.
    const QString binary = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return binary.isEmpty() ? QString() : InstalledResources::folderBeside(binary);
}

QString trustFolder()
{
    const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Never the folder the program was started in: a trust list placed there would make
    // any signer "trusted".
    return trustFolderFrom(resourceFolder(), executable);
}

const QString &officialJSON()
{
    static const QString text = settingsText(false);
    return text;
}

const QString &settingsJSON()
{
    static const QString text = settingsText(true);
    return text;
}

Report read(const QString &path)
{
    return readWith(path, officialJSON(), settingsJSON());
}

Report readWith(const QString &path, const QString &official, const QString &interim)
{
    const std::optional<QString> type = mime(path);
    if (!type)
        return Report(rawExtensions().contains(QFileInfo(path).suffix().toLower()) ? State::unreadable : State::none);
    try {
        const Report first = attempt(path, *type, official);
        return first.state == State::untrusted ? withInterim(first, path, *type, interim) : first;
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        if (meansNotFound(description))
            return Report(State::none);
        Report broken(State::invalid);
        broken.problems.append(description);
        return broken;
    }
}

} // namespace Provenance
