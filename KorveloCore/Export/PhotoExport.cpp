#include "KorveloCore/Export/PhotoExport.h"

#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/FileOps_Names.h"
#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <exception>

namespace {

// The folder made ready for writing; the failure line when it can't be.
std::optional<QString> folderProblem(const PhotoExport::Item &item, const Volumes &volumes)
{
    const QString name = FileName::name(item.photo.url());
    if (!item.folder)
        return name + QStringLiteral(": no folder to export to");
    const Drive drive = volumes.drive(*item.folder);
    // A remembered drive that is unplugged: making the folder would fill its empty mount
    // point on the disk beneath and report a success nobody can find.
    if (!drive.mounted && !drive.mountPoint.isEmpty())
        return name + QStringLiteral(": drive not connected (") + drive.mountPoint + QLatin1Char(')');
    if (!QDir().mkpath(*item.folder) || !QFileInfo(*item.folder).isDir())
        return name + QStringLiteral(": the folder ") + *item.folder + QStringLiteral(" couldn't be made");
    return std::nullopt;
}

// Why the signing identity can't be had, asked once before any photo is written: a
// keyring that can't be asked fails the whole run at once, rather than each photo after
// its own wait, and no photo goes out unsigned.
std::optional<QString> exportSignerProblem(const ExportSettings &settings)
{
    if (!Exporter::asksToSign(settings))
        return std::nullopt;
    try {
        Provenance::checkSigner();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// Writes item `at` as `target` and records it as written or failed.
void writePhotoExportItem(const PhotoExport::Item &item, qsizetype at, const QString &target, const ExportSettings &settings,
                          const std::optional<QString> &signerProblem, PhotoExport::Result &result)
{
    if (signerProblem) {
        result.failures.append(Exporter::Failure::credentials(target, *signerProblem).sentence());
        return;
    }
    try {
        Exporter::write(Exporter::render(item.photo, settings, item.watermarkText, item.placement), target, item.photo,
                        settings, item.iptc);
        result.written.append(target);
        result.from.append(at);
    } catch (const std::exception &error) {
        result.failures.append(QString::fromUtf8(error.what()));
    }
}

} // namespace

QString PhotoExport::cleanStem(const QString &filled, const Photo &photo, const QString &extension)
{
    // Room for the extension and a clash's "-" and letters, so a long caption used as a
    // name still makes a file rather than failing the photo.
    const qsizetype room = FileName::maxNameBytes - QStringLiteral("-AAA.").size() - extension.toUtf8().size();
    return UnicodeText::truncatedUtf8(FileName::safe(filled, FileName::stem(photo.url())), room);
}

PhotoExport::Result PhotoExport::run(const QList<Item> &items, const ExportSettings &settings, bool skipTaken,
                                     const Volumes &volumes, const std::function<void(qsizetype)> &progress)
{
    const QString extension = Exporter::fileExtension(settings.format);
    QHash<QString, QSet<QString>> taken; // per folder, the lower-cased names given in this run
    // Per folder, its photos' stems listed once: listing it again for every photo grows
    // with the square of a run of thousands into one folder. Names this run gives are in
    // `taken`, and the exact names are still looked for on disk.
    QHash<QString, FileOps::Names::PhotoStems> listed;
    const std::optional<QString> signerProblem = exportSignerProblem(settings);
    Result result;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const Item &item = items[at];
        if (const std::optional<QString> problem = folderProblem(item, volumes)) {
            result.failures.append(*problem);
        } else {
            const QString folder = *item.folder;
            const QString stem = cleanStem(item.stem, item.photo, extension);
            if (skipTaken && QFileInfo::exists(QDir(folder).filePath(stem + QLatin1Char('.') + extension))) {
                ++result.skipped;
            } else {
                if (!listed.contains(folder))
                    listed.insert(folder, FileOps::Names::photoStemsIn(folder));
                const QString free =
                    FileOps::freeStem(stem, {extension}, folder, taken.value(folder), listed.value(folder));
                const QString name = free + QLatin1Char('.') + extension;
                taken[folder].insert(name.toLower());
                writePhotoExportItem(item, at, QDir(folder).filePath(name), settings, signerProblem, result);
            }
        }
        if (progress)
            progress(at + 1);
    }
    return result;
}
