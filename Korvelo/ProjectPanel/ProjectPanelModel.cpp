#include "Korvelo/ProjectPanel/ProjectPanelModel.h"

#include "KorveloCore/Photos/FolderListing.h"
#include "KorveloCore/Photos/PhotoScanner.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Support/DateText.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"
#include "Platform/Text/TextOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int thumbsPerFolder = 3;
// A tile's strip is 220 by 150 points; at scale 2 the embedded previews are large enough.
constexpr int thumbPixels = 440;
// Counting must not slow the interface the user works in meanwhile.
constexpr int workerNiceness = 10;

// The visible subfolders of `folder` in the file system's order: real folders only (not
// links), no hidden names, none whose name can't be shown. None when it can't be read.
QStringList subfolders(const QString &folder)
{
    QStringList paths;
    const auto items = FolderListing::read(folder);
    if (!items)
        return paths;
    for (const FolderListing::Item &item : *items) {
        if (item.isFolder)
            paths.append(QDir(folder).filePath(item.name));
    }
    return paths;
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Plain code-point order of the names, ascending.
void sortPlain(QStringList &paths)
{
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return nameOf(a) < nameOf(b); });
}

ProjectPanelModel::Folder folderEntry(const QString &path, const QString &title, const QString &subtitle = {})
{
    return {path, title, subtitle, std::nullopt, {}};
}

QList<ProjectPanelModel::Folder> rawFolders(const Project &project, const QString &raws)
{
    QStringList paths = subfolders(raws);
    if (project.wedding.value_or(false)) {
        // Shoot folders begin with their day, so the latest shoot comes first.
        std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return nameOf(a) > nameOf(b); });
    } else {
        TextOrder::sortBy(paths, nameOf);
    }
    QList<ProjectPanelModel::Folder> folders;
    for (const QString &path : paths)
        folders.append(folderEntry(path, nameOf(path), ProjectPanelModel::daySubtitle(nameOf(path), project.firstDay)));
    return folders;
}

QList<ProjectPanelModel::Folder> otherFolders(const Project &project, const QString &raws)
{
    QList<ProjectPanelModel::Folder> others;
    const QString rawsStandardised = Project::standardised(raws);
    if (rawsStandardised == Project::standardised(project.folder))
        return others;
    QStringList paths = subfolders(project.folder);
    sortPlain(paths);
    for (const QString &path : paths) {
        if (Project::standardised(path) == rawsStandardised)
            continue;
        const QString name = nameOf(path);
        if (name != QLatin1String("FINALS")) {
            others.append(folderEntry(path, name));
            continue;
        }
        QStringList finals = subfolders(path);
        sortPlain(finals);
        if (finals.isEmpty())
            others.append(folderEntry(path, name));
        for (const QString &final : finals)
            others.append(folderEntry(final, name + QStringLiteral(" \u203A ") + nameOf(final)));
    }
    return others;
}

} // namespace

ProjectPanelModel::ProjectPanelModel(const Project &project, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_worker(std::make_shared<OperationQueue>(QStringLiteral("korvelo.project-panel"), 1, workerNiceness))
{
    const QString raws = m_project.existingRaws().constFirst();
    m_folders = rawFolders(m_project, raws);
    m_others = otherFolders(m_project, raws);
    countFrom(0);
}

ProjectPanelModel::~ProjectPanelModel()
{
    m_released->store(true);
}

QString ProjectPanelModel::daySubtitle(const QString &name, const QDateTime &firstDay)
{
    static const QRegularExpression dayName(QStringLiteral("\\ADay ([+-]?[0-9]+)\\z"));
    const QRegularExpressionMatch match = dayName.match(name);
    if (!match.hasMatch())
        return {};
    bool ok = false;
    const qint64 day = match.captured(1).toLongLong(&ok);
    if (!ok)
        return {};
    const QDateTime date = firstDay.toLocalTime().addDays(day - 1);
    return date.isValid() ? DateText::formatForUser(date, QStringLiteral("EEE d MMM")) : QString();
}

void ProjectPanelModel::countFrom(int index)
{
    if (cancelled || index >= m_folders.size()) {
        m_counting = false;
        emit passEnded();
        return;
    }
    const QString folder = m_folders.at(index).url;
    // Only the main thread looks through the pointer; the task just carries it back.
    const QPointer<ProjectPanelModel> model(this);
    m_worker->add([model, index, folder, worker = m_worker, released = m_released] {
        const QList<Photo> photos = PhotoScanner::scan(folder, true);
        QStringList files;
        for (const Photo &photo : photos)
            files.append(photo.url());
        QList<QImage> thumbs;
        for (const QString &file : spread(files, thumbsPerFolder)) {
            if (released->load())
                return;
            QImage thumb = Preview::load(file, thumbPixels);
            if (!thumb.isNull())
                thumbs.append(std::move(thumb));
        }
        if (released->load())
            return;
        const qint64 count = photos.size();
        MainThread::post([model, index, count, thumbs] {
            if (model)
                model->apply(index, count, thumbs);
        });
    });
}

void ProjectPanelModel::apply(int index, qint64 count, const QList<QImage> &thumbs)
{
    if (index >= m_folders.size())
        return;
    // The next folder is asked for before this one is published, so an owner that
    // cancels on hearing of this result finds the next count already in hand.
    countFrom(index + 1);
    m_folders[index].count = count;
    m_folders[index].thumbs = thumbs;
    emit folderChanged(index);
}
