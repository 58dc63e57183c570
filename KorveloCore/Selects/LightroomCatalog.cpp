#include "KorveloCore/Selects/LightroomCatalog.h"
#include "KorveloCore/Selects/LightroomCatalog_Internal.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/ExclusiveRename.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <cstring>

namespace LightroomCatalog {

namespace {

QString sentenceFor(Failure::Kind kind, const QString &detail)
{
    switch (kind) {
    case Failure::Kind::exists:
        return QStringLiteral("There's already a catalogue at ") + detail + u'.';
    case Failure::Kind::copy:
        return QStringLiteral("Couldn't make the catalogue: ") + detail;
    case Failure::Kind::noBlank:
        break;
    }
    return QStringLiteral("There's no blank catalogue to copy.");
}

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    for (const QString &piece : version.split(u'.', Qt::SkipEmptyParts))
        numbers.append(piece.toLongLong()); // a piece that isn't a number counts as 0
    return numbers;
}

std::optional<QString> existingBlank()
{
    const std::optional<QString> path = blank();
    return path && QFileInfo(*path).isFile() ? path : std::nullopt;
}

} // namespace

Failure::Failure(Kind kind, const QString &detail)
    : Korvelo::Error(sentenceFor(kind, detail))
    , m_kind(kind)
{
}

std::optional<QString> blank()
{
    if (qEnvironmentVariableIsSet("KV_BLANK_CATALOG"))
        return qEnvironmentVariable("KV_BLANK_CATALOG");
    return QDir(Provenance::resourceFolder()).filePath(QStringLiteral("BlankCatalog.lrcat"));
}

bool atLeast(const QString &version, const QString &oldest)
{
    const QList<qint64> a = versionNumbers(version);
    const QList<qint64> b = versionNumbers(oldest);
    for (qsizetype place = 0; place < std::max(a.size(), b.size()); ++place) {
        if (a.value(place) != b.value(place))
            return a.value(place) > b.value(place);
    }
    return true;
}

std::optional<QString> unavailable(const LightroomClassic &lightroom)
{
    if (!existingBlank())
        return QStringLiteral("This copy of Korvelo has no blank catalogue to copy.");
    const std::optional<LightroomClassic::Installation> installed = lightroom.installed();
    if (!installed)
        return QStringLiteral("Lightroom Classic isn't installed on this computer.");
    if (!atLeast(installed->version, blankMadeWith))
        return QStringLiteral("Needs Lightroom Classic ") + blankMadeWith + QStringLiteral(" or later (this computer has ")
               + installed->version + QStringLiteral("). Make the catalogue in Lightroom with File \u203A New Catalog instead.");
    return std::nullopt;
}

QString location(const QString &name, const QString &parent)
{
    return parent + u'/' + name + u'/' + name + QStringLiteral(".lrcat");
}

QString make(const QString &name, const QString &parent, const QString &project)
{
    const std::optional<QString> source = existingBlank();
    if (!source)
        throw Failure(Failure::Kind::noBlank, {});
    const QString target = location(name, parent);
    if (QFileInfo::exists(target))
        throw Failure(Failure::Kind::exists, target);
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        Internal::fail(QStringLiteral("the folder %1 can't be made").arg(folder));
    const QString working = folder + QStringLiteral("/.") + name + QStringLiteral(".making.lrcat");
    QFile::remove(working);
    if (QFile blankFile(*source); !blankFile.copy(working))
        Internal::fail(blankFile.errorString());
    renewIdentity(working);
    for (const char *side : {"-shm", "-wal", "-journal"})
        QFile::remove(working + QLatin1String(side));
    if (const int error = ExclusiveRename::rename(working, target); error != 0)
        Internal::fail(QString::fromLocal8Bit(std::strerror(error)));
    try {
        AtomicFile::write(folder + u'/' + linkFileName,
                          (QStringLiteral("project=") + Project::standardised(project) + u'\n').toUtf8());
    } catch (const AtomicFile::Failure &failure) {
        Internal::fail(failure.sentence());
    }
    return target;
}

std::optional<QString> linkedProject(const QString &catalog)
{
    QFile link(QFileInfo(catalog).path() + u'/' + linkFileName);
    if (!link.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(link.read(1 << 20));
    if (utf8.hasError())
        return std::nullopt;
    const QString key = QStringLiteral("project=");
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(key))
            return line.mid(key.size());
    }
    return std::nullopt;
}

void open(const QString &catalog, const LightroomClassic &lightroom)
{
    if (lightroom.installed())
        lightroom.open(catalog);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(catalog));
}

} // namespace LightroomCatalog
