// The kinds made of the photos' facts rather than their pictures: a web gallery, made on
// the global thread pool into a folder the user picks, and a spreadsheet, XML or map file
// written where the save question says.
#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Files/AtomicFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMainWindow>
#include <QThreadPool>
#include <QUrl>

#include <stdexcept>

namespace {

TaskRow galleryRow(const QString &key, double fraction)
{
    return TaskRow{.title = QStringLiteral("Web gallery"), .fraction = fraction, .showsBar = true, .key = key};
}

// The gallery's title: the title template filled for the first photo.
QString galleryTitle(const QString &typed, const QList<Exporters::Item> &items)
{
    return items.isEmpty() ? QString() : Variables::evaluate(typed, items.first().context);
}

// The name of the gallery's folder: its title cleaned to one name, so a "/" in a caption
// can't nest the folder or leave the chosen one; the default title's when nothing is left.
QString galleryFolderName(const QString &title, const QList<Exporters::Item> &items)
{
    return FileName::safe(title, FileName::safe(galleryTitle(ExportJob().galleryTitle, items),
                                                QStringLiteral("Web Gallery")));
}

// The large pictures: a JPEG fitted to the gallery's long edge whatever the job's own
// picture settings, with the job's watermark only when the gallery asks for it.
ExportSettings gallerySettings(const ExportJob &job)
{
    ExportSettings large;
    large.quality = 0.85;
    large.scaling = ExportSettings::Scaling::Fit;
    large.fitBox = job.galleryLongEdge;
    large.watermark = job.galleryWatermark ? std::optional(job.watermark) : std::nullopt;
    return large;
}

} // namespace

QString ExportCommand::listExtension(const ExportJob &job)
{
    switch (job.kind) {
    case ExportJob::Kind::Xml:
        return QStringLiteral(".xml");
    case ExportJob::Kind::Kmz:
        return QStringLiteral(".kmz");
    default:
        return job.csvLine.contains(QLatin1Char('\t')) || job.csvLine.contains(QStringLiteral("{tab}"))
                   ? QStringLiteral(".txt")
                   : QStringLiteral(".csv");
    }
}

void ExportCommand::runGallery(const ExportJob &job, const QList<Exporters::Item> &items)
{
    const std::optional<QString> chosen =
        FolderPanel::choose(m_neighbours.window.window(), QStringLiteral("Make the web gallery in"));
    if (!chosen)
        return;
    const QString title = galleryTitle(job.galleryTitle, items);
    // An empty suffix: the bare name, a folder or a file, must be free.
    const QString folder =
        QDir(*chosen).filePath(FileOps::freeStem(galleryFolderName(title, items), {QString()}, *chosen, {}));
    const ExportSettings large = gallerySettings(job);
    const QString caption = job.galleryCaption;
    const QString key = TaskRow::runKey(QStringLiteral("gallery"));
    m_neighbours.window.showTask(galleryRow(key, 0));
    const LiveNeighbours live(m_neighbours);
    QThreadPool::globalInstance()->start([live, key, items, title, caption, folder, large] {
        const auto progress = [live, key](double fraction) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [live, key, fraction] {
                    if (live)
                        live->window.showTask(galleryRow(key, fraction));
                },
                Qt::QueuedConnection);
        };
        std::optional<QString> page;
        QString failure;
        try {
            page = Exporters::webGallery(items, title, caption, folder, large, progress);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [live, key, page, failure] {
                if (!live)
                    return;
                live->window.endTask(key);
                if (page)
                    QDesktopServices::openUrl(QUrl::fromLocalFile(*page));
                else
                    live->messages.showError(QStringLiteral("The web gallery couldn't be made"),
                                                     std::runtime_error(failure.toStdString()));
            },
            Qt::QueuedConnection);
    });
}

void ExportCommand::runList(const ExportJob &job, const QList<Exporters::Item> &items, const QString &defaultName)
{
    const LiveNeighbours live(m_neighbours);
    TextFileDialogs::save(m_neighbours.window.window(), QStringLiteral("Export"), defaultName + listExtension(job),
                          [live, job, items, defaultName](const QString &target) {
                              if (live)
                                  ExportCommand(*live).writeList(job, items, defaultName, target);
                          });
}

void ExportCommand::writeList(const ExportJob &job, const QList<Exporters::Item> &items, const QString &defaultName,
                              const QString &target)
{
    try {
        if (job.kind == ExportJob::Kind::Kmz) {
            const Exporters::Kml map = Exporters::kml(items, defaultName);
            if (map.placed == 0) {
                m_neighbours.messages.showBanner(
                    QStringLiteral("None of these photos has GPS, so there's nothing to map."), false, false);
                return;
            }
            Exporters::writeKMZ(map.text, target);
        } else {
            const QString text = job.kind == ExportJob::Kind::Xml
                                     ? Exporters::xml(items)
                                     : Exporters::text(items, job.csvHeader, job.csvLine);
            AtomicFile::write(target, text.toUtf8());
        }
    } catch (const std::exception &error) {
        m_neighbours.messages.showError(QStringLiteral("Export failed"), error);
        return;
    }
    m_neighbours.messages.showBanner(QStringLiteral("Exported ")
                                           + FolderChanges::counted(items.size(), QStringLiteral("photo"))
                                           + QStringLiteral(" to ") + FileName::name(target),
                                       true, false);
    FileManager::showItems({target});
}
