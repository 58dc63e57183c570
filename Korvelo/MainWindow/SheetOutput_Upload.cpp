// Uploads from the sheet: names, the remote folder and the picture settings worked out on
// the main thread; JPEGs written into a private run folder and everything sent on the
// global pool; each arrival and the end reported back on the main thread.
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/DeliveryWindows/UploadModel.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/DeliveryWindows/SendFolder.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Delivery/Uploader.h"
#include "KorveloCore/Export/ExportJob.h"
#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Drives/Volumes.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <memory>

namespace {

// An alert lists no more failures than this.
constexpr qsizetype failuresShown = 8;

// Names and folder levels are filled from IPTC values, which come from outside: cleaned
// as ingest names are, one filled text is one name (no "/", ":" or control characters,
// never hidden, "." or ".."), which every server takes and no path can climb out of.
QString oneName(const QString &filled)
{
    return RenameTemplate::clean(filled, true);
}

// The connection's folder, split at "/" as typed before each level is filled for the
// first photo; levels that clean to nothing are dropped.
QString remoteFolder(const QString &typed, const Variables::Context &context)
{
    QStringList levels;
    for (const QString &level : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (const QString name = oneName(Variables::evaluate(level, context, QString())); !name.isEmpty())
            levels.append(name);
    return QLatin1Char('/') + levels.join(QLatin1Char('/'));
}

// The export job's picture settings for the JPEGs, with its watermark only when it is on.
ExportSettings jpegSettings(const ExportJob &job)
{
    ExportSettings settings = job.settings;
    settings.format = ExportSettings::Format::Jpeg;
    settings.watermark = job.watermarkOn ? std::optional(job.watermark) : std::nullopt;
    return settings;
}

// One item per photo, the JPEG to make of it: named by the job's rename template when it
// is on, else after the photo. The numbers of "{seqn}" are taken from the stored sequence
// whether JPEGs or the photos' own files are sent.
QList<PhotoExport::Item> uploadItems(const ExportJob &job, const ExportSettings &settings, const QList<Photo> &photos,
                                   QList<Variables::Context> contexts)
{
    const bool numbered = job.renameOn && job.rename.contains(QStringLiteral("{seqn}"));
    SequenceNumber number = numbered ? SequenceNumber::take(photos.size()) : SequenceNumber{};
    QList<PhotoExport::Item> items;
    for (qsizetype at = 0; at < photos.size(); ++at) {
        Variables::Context &context = contexts[at];
        if (numbered) {
            context.seqn = number.text();
            number.advance();
        }
        items.append(PhotoExport::Item{
            .photo = photos[at],
            .folder = std::nullopt,
            .stem = job.renameOn ? oneName(Variables::evaluate(job.rename, context)) : FileName::stem(photos[at].url()),
            .watermarkText = settings.watermark ? Variables::evaluate(settings.watermark->text, context) : QString(),
            .iptc = context.iptc,
            .placement = FramePlacement::centre(),
        });
    }
    return items;
}

// What one upload sends and where from.
struct UploadPlan
{
    UploadConnection connection;
    bool jpegs = true;
    QString folder; // on the server
    ExportSettings settings;
    QList<PhotoExport::Item> items; // one per photo
};

// The files to send, each with the photo it came from.
struct Sendable
{
    QStringList files;
    QHash<QString, QString> photoOf; // a file to send, the photo file it came from
    QStringList failures;
};

// The JPEGs written into `runFolder`, or each photo's own files and companions.
Sendable gather(const UploadPlan &plan, const std::optional<SendFolder> &runFolder, const Volumes &volumes)
{
    Sendable sendable;
    if (!plan.jpegs) {
        for (const PhotoExport::Item &item : plan.items)
            for (const QString &file : FileOps::companions(item.photo, FileOps::Pairing::both, false)) {
                sendable.files.append(file);
                sendable.photoOf.insert(file, item.photo.url());
            }
        return sendable;
    }
    if (!runFolder) {
        sendable.failures.append(QStringLiteral("No folder could be made for the JPEGs."));
        return sendable;
    }
    QList<PhotoExport::Item> items = plan.items;
    for (PhotoExport::Item &item : items)
        item.folder = runFolder->path();
    const PhotoExport::Result written = PhotoExport::run(items, plan.settings, false, volumes);
    for (qsizetype at = 0; at < written.written.size(); ++at) {
        sendable.files.append(written.written[at]);
        sendable.photoOf.insert(written.written[at], items[written.from[at]].photo.url());
    }
    sendable.failures = written.failures;
    return sendable;
}

TaskRow uploadRow(const QString &key, const QString &name, double fraction)
{
    return TaskRow{.title = QStringLiteral("Uploading to ") + name,
                   .fraction = fraction,
                   .showsBar = true,
                   .key = key,
                   .action = QStringLiteral("Cancel")};
}

void runOnMain(std::function<void()> step)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

} // namespace

void SheetOutput::runUpload(const UploadConnection &connection, bool jpegs, const QList<int> &ids,
                            const std::shared_ptr<Library> &library)
{
    if (!library || ids.isEmpty())
        return;
    QList<Photo> photos;
    for (int position : ids)
        photos.append(library->photos().at(position));
    const QList<Variables::Context> contexts = SheetTargets::contexts(*library, ids);
    const ExportJob job = ExportJob::saved();
    UploadPlan plan{.connection = connection,
                    .jpegs = jpegs,
                    .folder = remoteFolder(connection.folder, contexts.first()),
                    .settings = jpegSettings(job)};
    plan.items = uploadItems(job, plan.settings, photos, contexts);
    const QString key = TaskRow::runKey(QStringLiteral("upload"));
    const ToolCancel cancel;
    m_uploads.insert(key, cancel);
    m_sheet.views().navigator->showTask(uploadRow(key, connection.name, 0));
    // Made here, on the main thread where it lives, before the worker asks it about drives.
    const Volumes *volumes = &Volumes::shared();
    const QPointer<SheetOutput> self(this);
    QThreadPool::globalInstance()->start([self, key, cancel, plan, volumes, delivery = delivery, count = photos.size()] {
        std::optional<SendFolder> runFolder =
            plan.jpegs ? SendFolder::make(QStringLiteral("Korvelo Upload ")) : std::optional<SendFolder>();
        Sendable sendable = gather(plan, runFolder, *volumes);
        auto sent = std::make_shared<std::atomic<int>>(0);
        const double whole = double(std::max<qsizetype>(sendable.files.size(), 1));
        const auto arrived = [self, &key, &plan, &sendable, sent, whole](const QString &file) {
            const double fraction = double(++*sent) / whole;
            runOnMain([self, key, name = plan.connection.name, fraction, photo = sendable.photoOf.value(file)] {
                if (self)
                    self->m_sheet.views().navigator->showTask(uploadRow(key, name, fraction));
                // Kept even once the window is gone: the file is on the server.
                if (!photo.isEmpty())
                    SheetTargets::markTransferred(photo);
            });
        };
        if (!sendable.files.isEmpty() && !cancel.isCancelled()) {
            try {
                Uploader::upload(sendable.files, plan.folder, plan.connection, delivery->uploadPassword(plan.connection),
                                 arrived, cancel);
            } catch (const std::exception &error) {
                sendable.failures.append(QString::fromUtf8(error.what()));
            }
        }
        if (runFolder)
            runFolder->remove();
        runOnMain([self, key, name = plan.connection.name, failures = sendable.failures, count] {
            if (self)
                self->uploadEnded(key, name, failures, count);
        });
    });
}

bool SheetOutput::cancelUpload(const QString &key)
{
    const auto upload = m_uploads.constFind(key);
    if (upload == m_uploads.cend())
        return false;
    upload->cancel();
    return true;
}

void SheetOutput::cancelUploads()
{
    for (const ToolCancel &cancel : std::as_const(m_uploads))
        cancel.cancel();
}

void SheetOutput::uploadEnded(const QString &key, const QString &connection, const QStringList &failures,
                              qsizetype photos)
{
    const bool cancelled = m_uploads.take(key).isCancelled();
    m_sheet.views().navigator->endTask(key);
    if (m_sheet.grid())
        m_sheet.grid()->reloadItems(m_sheet.grid()->visibleItems());
    if (cancelled) {
        m_messages.showBanner(QStringLiteral("The upload to ") + connection + QStringLiteral(" was cancelled"), false, false);
        return;
    }
    if (!failures.isEmpty()) {
        m_messages.runAlert({.message = QStringLiteral("The upload to ") + connection
                                 + QStringLiteral(" didn't finish"),
                             .informative = failures.mid(0, failuresShown).join(QLatin1Char('\n')),
                             .buttons = {QStringLiteral("OK")},
                             .checkBox = {}});
        return;
    }
    m_messages.showBanner(QStringLiteral("Uploaded ") + FolderChanges::counted(photos, QStringLiteral("photo"))
                              + QStringLiteral(" to ") + connection,
                          true, false);
}

void SheetOutput::uploadAfterInfoSave(int index, QWidget *infoWindow)
{
    const std::shared_ptr<Library> library = m_sheet.library();
    if (!library || index < 0 || index >= library->photos().size())
        return;
    // The upload carries what the Info window has just saved.
    library->waitForWrites();
    if (const std::optional<UploadConnection> connection = UploadModel::storedConnection())
        runUpload(*connection, UploadModel::storedSendJPEGs(), {index}, library);
    else
        uploadPhotos(QList<int>{index}, infoWindow);
}
