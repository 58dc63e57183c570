// The model's type-wide helpers: camera owner and folder names, batch and card numbers,
// clock keys, the folder-ingest settings as a whole, drives and paths, and the texts of
// its enumerations.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Ingest/CardScanner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Support/RawValues.h"
#include "Platform/Defaults.h"
#include "Platform/Volumes.h"

#include <QDir>
#include <QJsonDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <cerrno>

namespace {

Defaults &settingsStore()
{
    return Defaults::standard();
}

constexpr RawValues<IngestModel::SourceKind, 2> sourceKindTexts({{
    {IngestModel::SourceKind::cards, u"Cards"},
    {IngestModel::SourceKind::folders, u"Folders or Drives"},
}});
constexpr RawValues<IngestModel::OffDateChoice, 3> offDateTexts({{
    {IngestModel::OffDateChoice::leave, u"Leave on card"},
    {IngestModel::OffDateChoice::copy, u"Copy, don't open"},
    {IngestModel::OffDateChoice::copyOpen, u"Copy and open"},
}});

// The leading run of digits of a text as a number, when there is one that fits.
std::optional<int> leadingNumber(const QString &text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    const int number = text.left(digits).toInt(&ok);
    return digits > 0 && ok ? std::optional<int>(number) : std::nullopt;
}

// The device of the file system holding `path` or, when it doesn't exist yet, its nearest
// existing folder.
std::optional<dev_t> deviceOf(QString path)
{
    for (;;) {
        struct stat facts {};
        if (::stat(QFile::encodeName(path).constData(), &facts) == 0)
            return facts.st_dev;
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return std::nullopt;
        path.truncate(slash);
    }
}


} // namespace

std::optional<int> IngestModel::testLimit;
bool IngestModel::ignoreVolumes = false;

QString IngestModel::owner(const SourceFile &file)
{
    if (file.serial.isEmpty())
        return QStringLiteral("Other cameras");
    if (const auto name = CameraOwners::name(file.serial))
        return *name;
    const QString tail = CardScanner::tail(file.serial);
    return tail.isEmpty() ? QStringLiteral("Unnamed ") + file.camera : QStringLiteral("Unnamed camera ") + tail;
}

QString IngestModel::cameraFolder(const SourceFile &file)
{
    const QString tail = CardScanner::tail(file.serial);
    const QString model = file.camera.isEmpty() ? QStringLiteral("Camera") : file.camera;
    return FolderPlan::safe(tail.isEmpty() ? model : model + QStringLiteral(" (") + tail + QLatin1Char(')'));
}

QString IngestModel::cameraFolder(const SourceFile &file, const QString &owner, const std::optional<QString> &label)
{
    const QString tail = CardScanner::tail(file.serial);
    QString model = file.camera.isEmpty() ? QStringLiteral("Camera") : CameraOwners::shortModel(file.camera);
    if (!tail.isEmpty())
        model += QLatin1Char(' ') + tail;
    return FolderPlan::safe(owner + QLatin1Char(' ') + label.value_or(QStringLiteral("Camera A")) + QStringLiteral(" (")
                            + model + QLatin1Char(')'));
}

int IngestModel::nextBatch(const QString &folder, const QString &key)
{
    const QStringList names = QDir(folder + QLatin1Char('/') + key).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                                              | QDir::Hidden | QDir::System);
    int largest = 0;
    for (const QString &name : names)
        largest = std::max(largest, leadingNumber(name).value_or(0));
    // A name on a drive may carry the largest number there is: the next stays there
    // rather than wrapping round to a number already taken.
    return largest == std::numeric_limits<int>::max() ? largest : largest + 1;
}

std::optional<int> IngestModel::cardNumber(const QString &name, const QString &word)
{
    const QString prefix = word + QLatin1Char(' ');
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QString rest = name.mid(prefix.size());
    const auto number = leadingNumber(rest);
    if (!number)
        return std::nullopt;
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit())
        ++digits;
    const QString after = rest.mid(digits);
    return after.isEmpty() || after.startsWith(QStringLiteral(" - ")) ? number : std::nullopt;
}

QStringList IngestModel::clockKeys(const QList<SourceFile> &files)
{
    QMap<QString, int> counts;
    for (const SourceFile &file : files)
        if (!file.serial.isEmpty())
            ++counts[file.serial];
    QString common;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (common.isEmpty() || count.value() > counts.value(common))
            common = count.key();
    QStringList keys;
    for (const SourceFile &file : files)
        keys.append(!file.serial.isEmpty() ? file.serial : !common.isEmpty() ? common : file.camera);
    return keys;
}

QMap<QString, QString> IngestModel::unfinishedBatches()
{
    QMap<QString, QString> batches;
    const auto stored = settingsStore().dictionaryValue(Keys::unfinishedBatches);
    if (!stored)
        return batches;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry) {
        if (entry.value().typeId() != QMetaType::QString)
            return {};
        batches.insert(entry.key(), entry.value().toString());
    }
    return batches;
}

void IngestModel::setRecentNotes(const QStringList &notes)
{
    settingsStore().setValue(Keys::batchNotesRecent, notes.mid(0, 12));
}






// The identity of the drive that holds `url`, whichever of its folders `url` is, so a card
// hidden by its base folder stays hidden when its mount point is listed.
QString IngestModel::driveID(const QString &url)
{
    const Drive drive = Volumes::shared().drive(url);
    if (drive.uuid)
        return *drive.uuid;
    if (drive.mounted && !drive.mountPoint.isEmpty() && drive.mountPoint != QLatin1String("/"))
        return QFileInfo(drive.mountPoint).fileName();
    return QFileInfo(QDir::cleanPath(url)).fileName();
}

// Compared as the kernel resolves them, not as typed: a destination reached through a
// link or a bind mount onto the card would otherwise pass, and its copies be formatted
// away with the card. A card that is a whole drive holds everything on its file system.
bool IngestModel::isInside(const QString &path, const QString &folder)
{
    const QString inner = Volumes::resolved(path);
    const QString outer = Volumes::resolved(folder);
    if (inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/')))
        return true;
    if (!Volumes::shared().isMountPoint(outer))
        return false;
    const auto innerDevice = deviceOf(inner);
    return innerDevice && innerDevice == deviceOf(outer);
}

QString IngestModel::toString(SourceKind kind) { return sourceKindTexts.toString(kind); }
QString IngestModel::toString(OffDateChoice choice) { return offDateTexts.toString(choice); }


std::optional<IngestModel::SourceKind> IngestModel::sourceKindFromString(const QString &text)
{
    return sourceKindTexts.fromString(text);
}


std::optional<IngestModel::OffDateChoice> IngestModel::offDateChoiceFromString(const QString &text)
{
    return offDateTexts.fromString(text);
}

QString gb(qint64 bytes)
{
    if (bytes < 1000000000)
        return QString::asprintf("%.0f MB", double(bytes) / 1000000.0);
    return QString::asprintf("%.1f GB", double(bytes) / 1000000000.0);
}
