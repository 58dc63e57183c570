/*
 * Turns a RAW file whose edits sit in an XMP sidecar into a DNG made by an external converter, and
 * keeps the results in a cache folder. The path runs from the sidecar to its develop settings,
 * from those to a cache name, and from there to an existing file or a new conversion. Because the
 * settings are part of the name, changed edits lead to a new file rather than a stale one.
 * setConverter() must have supplied an executable before convert() can make anything.
 */
#include "KorveloCore/Previews/SidecarEdits.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Settings/Defaults.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>

namespace SidecarEdits {

namespace {

// Guards `converterPath`. converter() hands out a copy, so the lock isn't held while a conversion
// runs.
QMutex converterLock;
std::optional<QString> converterPath;

// Entries that every sidecar carries, edited or not.
bool isBookkeeping(const QString &entry)
{
    static const QStringList names{QStringLiteral("Version"),       QStringLiteral("ProcessVersion"),
                                   QStringLiteral("HasSettings"),   QStringLiteral("RawFileName"),
                                   QStringLiteral("CameraProfile"), QStringLiteral("CameraProfileDigest")};
    // Cuts at the first equals sign, so "RawFileName=a=b.cr2" still yields "RawFileName".
    return names.contains(entry.section(u'=', 0, 0));
}

// The converter writes into a folder of its own, so no half-written DNG is ever found
// under a cache name.
std::optional<QString> converted(const QString &executable, const QString &raw, const QString &workFolder)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(executable, {QStringLiteral("-c"), QStringLiteral("-p2"), QStringLiteral("-lossy"), QStringLiteral("-side"),
                               QStringLiteral("4096"), QStringLiteral("-d"), workFolder, raw});
    // -1 means no time limit: the calling thread is blocked until the converter ends.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // The converter picks the output's name, so the DNG is found by its extension.
    for (const QFileInfo &entry : QDir(workFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (entry.suffix().toLower() == QStringLiteral("dng"))
            return entry.filePath();
    return std::nullopt;
}

} // namespace

bool enabled()
{
    return Defaults::standard().boolValue(enabledKey).value_or(false);
}

std::optional<QString> converter()
{
    const QMutexLocker lock(&converterLock);
    return converterPath;
}

void setConverter(std::optional<QString> executable)
{
    const QMutexLocker lock(&converterLock);
    converterPath = std::move(executable);
}

bool available()
{
    const std::optional<QString> executable = converter();
    if (!executable)
        return false;
    const QFileInfo info(*executable);
    return info.isFile() && info.isExecutable();
}

std::optional<QString> sidecar(const QString &raw)
{
    const QFileInfo file(raw);
    // Drops just the last suffix: "IMG.1.CR2" leads to "IMG.1.xmp".
    const QString stem = file.path() + u'/' + file.completeBaseName();
    for (const QString &extension : {QStringLiteral(".xmp"), QStringLiteral(".XMP")})
        if (QFileInfo::exists(stem + extension))
            return stem + extension;
    return std::nullopt;
}

std::optional<QString> settings(const QString &sidecar)
{
    QFile file(sidecar);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless decoding also reports a sequence cut off at the end of the data, so a sidecar
    // truncated in mid-character gives none.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(file.readAll());
    if (utf8.hasError() || !text.contains(QStringLiteral("crs:")))
        return std::nullopt;
    static const QRegularExpression attribute(QStringLiteral("crs:([A-Za-z0-9]+)\\s*=\\s*\"([^\"]*)\""));
    static const QRegularExpression element(QStringLiteral("<crs:([A-Za-z0-9]+)>([^<]*)</crs:"));
    QStringList entries;
    // Settings may be written as attributes or as elements; both become "Name=Value", as in
    // "Exposure2012=+0.35".
    for (const QRegularExpression *form : {&attribute, &element})
        for (const QRegularExpressionMatch &match : form->globalMatch(text))
            entries.append(match.captured(1) + u'=' + match.captured(2));
    const bool edited = entries.contains(QStringLiteral("HasSettings=True"))
                        || std::any_of(entries.cbegin(), entries.cend(), [](const QString &e) { return !isBookkeeping(e); });
    if (!edited)
        return std::nullopt;
    // Sorted, so that a sidecar rewritten with its settings in another order keeps the same cache
    // name.
    std::sort(entries.begin(), entries.end());
    return entries.join(u'\n');
}

bool hasEdits(const QString &raw)
{
    const QString extension = QFileInfo(raw).suffix().toLower();
    if (extension == QStringLiteral("dng") || !FileKinds::rawExtensions().contains(extension))
        return false;
    const std::optional<QString> file = sidecar(raw);
    return file && settings(*file);
}

QString cacheFolder()
{
    const QString folder = AppPaths::support() + QStringLiteral("/Edited RAWs");
    QDir().mkpath(folder);
    // Made on each call, so a folder deleted while the program runs comes back.
    return folder;
}

std::optional<QString> cacheFile(const QString &raw)
{
    const std::optional<QString> file = sidecar(raw);
    const std::optional<QString> develop = file ? settings(*file) : std::nullopt;
    if (!develop)
        return std::nullopt;
    const QFileInfo info(raw);
    const qint64 size = info.exists() ? info.size() : 0;
    const double time = info.exists() ? double(info.lastModified().toMSecsSinceEpoch()) / 1000.0 : 0.0;
    // Shortest form, with a fraction always present: 1500 ms gives "1.5" and 2000 ms gives "2.0".
    // Any change to this format renames the key and orphans the DNGs already cached.
    QString seconds = QString::number(time, 'f', QLocale::FloatingPointShortest);
    if (!seconds.contains(u'.'))
        seconds += QStringLiteral(".0");
    const QString key = QDir::cleanPath(info.absoluteFilePath()) + u'|' + QString::number(size) + u'|' + seconds + u'|'
                        + *develop;
    // Sixteen bytes of the digest make a name of 32 hex digits.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).first(16).toHex();
    return cacheFolder() + u'/' + QString::fromLatin1(digest) + QStringLiteral(".dng");
}

std::optional<QString> cached(const QString &raw)
{
    const std::optional<QString> file = cacheFile(raw);
    return file && QFileInfo::exists(*file) ? file : std::nullopt;
}

std::optional<QString> convert(const QString &raw)
{
    const std::optional<QString> executable = converter();
    if (!available() || !executable)
        return std::nullopt;
    const std::optional<QString> target = cacheFile(raw);
    if (!target)
        return std::nullopt;
    if (QFileInfo::exists(*target))
        return target;
    // The folder and its contents are deleted when `work` goes out of scope, so the DNG must be
    // moved out before returning.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kv-edits-XXXXXX"));
    if (!work.isValid())
        return std::nullopt;
    const std::optional<QString> dng = converted(*executable, QFileInfo(raw).absoluteFilePath(), work.path());
    if (!dng)
        return std::nullopt;
    // QFile::rename doesn't overwrite, and another conversion of the same file may have filled the
    // target since the check above.
    QFile::remove(*target);
    if (!QFile::rename(*dng, *target))
        return std::nullopt;
    trim(cacheLimit);
    return target;
}

// Removes the files with the oldest modification times until the total fits. With a limit of 10
// and sizes 4, 5 and 3 from oldest to newest, the total of 12 drops to 8 after one removal and the
// loop stops. A lookup by cached() doesn't make a file count as newer.
void trim(qint64 limit)
{
    QFileInfoList entries = QDir(cacheFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    qint64 total = 0;
    for (const QFileInfo &entry : std::as_const(entries))
        total += entry.size();
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (total <= limit)
            break;
        // A trim racing another may find the file gone: the total still drops.
        QFile::remove(entry.filePath());
        total -= entry.size();
    }
}

} // namespace SidecarEdits
