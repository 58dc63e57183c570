/*
 * Loads and stores the last export job in the standard settings. saved() tries the stored job
 * first; when there is none, or decode() rejects it, fromOldSaveAs() assembles one from older
 * keys, each with its own fallback, so a job always comes back. Neither of them writes anything;
 * only setSaved() does.
 */
#include "KorveloCore/Export/ExportJob.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

std::optional<QJsonObject> storedObject(const Defaults &settings, const QString &key)
{
    const std::optional<QByteArray> data = settings.dataValue(key);
    const QJsonDocument document = data ? QJsonDocument::fromJson(*data) : QJsonDocument();
    // A missing key, broken JSON and JSON that is not an object all count as nothing stored.
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

// Translates the older wording of the destination. An unset or unknown text means a subfolder,
// which is also the default job's location.
ExportJob::Location olderLocation(const std::optional<QString> &destination)
{
    if (destination == QStringLiteral("Original folder"))
        return ExportJob::Location::Original;
    if (destination == QStringLiteral("This folder:"))
        return ExportJob::Location::Folder;
    if (destination == QStringLiteral("Always pick destination"))
        return ExportJob::Location::Ask;
    return ExportJob::Location::Subfolder;
}

// The older folder key held a URL; a plain path is taken as it stands.
std::optional<QString> olderFolder(const std::optional<QString> &stored)
{
    if (!stored)
        return std::nullopt;
    const QUrl url(*stored);
    return url.isLocalFile() ? url.toLocalFile() : *stored;
}

} // namespace

ExportJob ExportJob::saved()
{
    const std::optional<QByteArray> data = Defaults::standard().dataValue(defaultsKey);
    const std::optional<ExportJob> job = data ? decode(*data) : std::nullopt;
    return job ? *job : fromOldSaveAs();
}

void ExportJob::setSaved(const ExportJob &job)
{
    Defaults::standard().setValue(defaultsKey, job.encoded());
}

ExportJob ExportJob::fromOldSaveAs()
{
    const Defaults &settings = Defaults::standard();
    // Starts from the defaults, so whatever the older keys don't cover, such as the kind and what
    // happens to taken names, keeps its default value.
    ExportJob job;
    if (const std::optional<QJsonObject> stored = storedObject(settings, "saveAsSettings"))
        job.settings = ExportSettings::fromJson(*stored);
    if (const std::optional<QJsonObject> stored = storedObject(settings, "saveAsWatermark"))
        job.watermark = Watermark::fromJson(*stored).value_or(job.watermark);
    job.watermarkOn = settings.boolValue("saveAsWatermarkOn").value_or(false);
    // The job holds its watermark and the switch for it in its own members, so one that came with
    // the older picture settings is dropped.
    job.settings.watermark.reset();
    job.applyTemplate = settings.boolValue("saveAsApplyTemplate").value_or(false);
    job.renameOn = settings.boolValue("saveAsRenameOn").value_or(false);
    job.rename = settings.stringValue("saveAsRename").value_or(job.rename);
    job.location = olderLocation(settings.stringValue("saveAsDestination"));
    job.subfolder = settings.stringValue("saveAsSubfolder").value_or(job.subfolder);
    job.folderPath = olderFolder(settings.stringValue("saveAsFolder"));
    // The older setting was a yes or no, so this never yields After::Nothing; an unset key gives
    // After::Finder.
    job.after = settings.boolValue("saveAsOpenAfter").value_or(false) ? After::Sheet : After::Finder;
    job.galleryTitle = settings.stringValue("exportTitle").value_or(job.galleryTitle);
    job.galleryCaption = settings.stringValue("exportCaption").value_or(job.galleryCaption);
    job.galleryLongEdge = settings.integerValue("exportLongEdge").value_or(job.galleryLongEdge);
    job.csvHeader = settings.stringValue("exportHeader").value_or(job.csvHeader);
    job.csvLine = settings.stringValue("exportLine").value_or(job.csvLine);
    return job;
}
