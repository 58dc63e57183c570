// The project an ingest goes into: project mode, the metadata template and the values file
// names may use, the project's rename example, where its hand-ins are copied and backed
// up, and each card's facts.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/Sources/IngestDrives.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Planning/MovedCopies.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Errors/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(ingestModelLog, "korvelo.ingest.model")

const QString couldNotUse = QStringLiteral("Couldn't use that folder");

bool isExampleFile(const SourceFile &file)
{
    // Lower-cased first, so "JPG" and "jpg" both count. Files of other kinds are passed over,
    // which keeps a film or a sidecar from supplying the example name.
    const QString ext = file.ext().toLower();
    return FileKinds::rawExtensions().contains(ext) || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")
        || ext == QLatin1String("hif") || ext == QLatin1String("heic");
}

// `locations`: the project's folders, where a copy moved since its ingest still counts.
CardInfo factsOf(const QList<SourceFile> &files, const std::optional<QString> &project, const QStringList &locations,
                 const IngestLedger &ledger)
{
    // Runs on a background thread for refreshInfo, so it works from its arguments alone and must
    // not reach into the model.
    CardInfo info;
    MovedCopies moved(locations);
    info.project = project;
    QList<QPair<CardInfo::Camera, int>> cameras;
    for (const SourceFile &file : files) {
        // A file without a serial number names no camera, since two bodies of one model could not
        // be told apart. It still takes part in the count of missing copies below.
        if (!file.serial.isEmpty()) {
            const CardInfo::Camera camera{file.camera, file.serial};
            const auto known = std::find_if(cameras.begin(), cameras.end(), [&](const auto &c) { return c.first == camera; });
            if (known == cameras.end())
                cameras.append({camera, 1});
            else
                ++known->second;
        }
        info.missing += ledger.copiedButMissing(file, &moved) ? 1 : 0;
    }
    // The camera with the most files comes first, and the stable sort keeps equal ones in the
    // order they were met: A with 3 files, B with 10 and C with 3 become B, A, C.
    std::stable_sort(cameras.begin(), cameras.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &camera : cameras)
        info.cameras.append(camera.first);
    return info;
}

} // namespace

// A project can be set and yet not in use, when classic is on. Where this is true m_project holds
// a value, and callers such as ingestTemplate dereference it without a further check.
bool IngestModel::projectMode() const
{
    return m_project && !m_classic;
}

void IngestModel::setProject(const MaybeProject &project)
{
    // Copied before it is overwritten, because projectChangedFrom compares the old folder with the
    // new one.
    const MaybeProject previous = m_project;
    m_project = project;
    if (m_project)
        m_project->adoptOwnFolder();
    emit projectChanged();
    projectChangedFrom(previous);
}

void IngestModel::projectChangedFrom(const MaybeProject &previous)
{
    if (m_project && m_project->home) {
        // A project that has a home is swapped for its form there, and the function calls itself
        // once more to handle that one. The recursion ends only when atHome() returns a project
        // equal to the one it was called on, so atHome() has to settle. The early return leaves
        // the replan and the card facts to the inner call.
        const Project home = m_project->atHome();
        if (!(home == *m_project)) {
            const MaybeProject linked = m_project;
            m_project = home;
            emit projectChanged();
            projectChangedFrom(linked);
            return;
        }
    }
    const auto folderOf = [](const MaybeProject &p) { return p ? std::optional<QString>(p->folder) : std::nullopt; };
    // Left-out folders belong to one project folder: a change to the project's other details keeps
    // them, while another folder, or going to or from no project, clears them. The setter is not
    // used because it would replan here and again just below.
    if (folderOf(previous) != folderOf(m_project))
        ChangeSignal::assign(*this, m_leftOutFolders, QSet<QString>(), &IngestModel::leftOutFoldersChanged);
    replan();
    // The facts depend on the project's folder and locations, so they are worked out again for
    // each source.
    for (const IngestSource &source : Sources(m_sources))
        refreshInfo(source.url);
}

MetadataTemplate IngestModel::ingestTemplate() const
{
    // In project mode the project's own template is used whatever the template source option says;
    // that option decides only outside it.
    if (projectMode())
        return MetadataTemplate::stored(MetadataTemplate::projectKey(m_project->folder));
    return m_options.templateSource() == TemplateSource::global ? MetadataTemplate::global()
                                                                 : MetadataTemplate::ingestLocal();
}

bool IngestModel::projectApplyTemplate() const
{
    if (!m_project)
        return false;
    return Defaults::standard().boolValue(MetadataTemplate::projectApplyKey(m_project->folder)).value_or(false);
}

void IngestModel::setProjectApplyTemplate(bool on)
{
    if (!m_project)
        return;
    // Stored before the signal: the views redraw from it at once.
    Defaults::standard().setValue(MetadataTemplate::projectApplyKey(m_project->folder), on);
    emit projectApplyTemplateChanged();
}

std::optional<QString> IngestModel::templateSummary() const
{
    // Fields follow the order of IPTC::fields(), and count only if they are both set to apply and
    // not empty. The first four are named and the rest counted, so six filled fields end in "and 2
    // more".
    const MetadataTemplate metadata = ingestTemplate();
    QStringList filled;
    for (const IPTC::Field &field : IPTC::fields())
        if (metadata.apply.contains(field.id) && !metadata.values.value(field.id).isEmpty())
            filled.append(field.id);
    if (filled.isEmpty())
        return std::nullopt;
    QString summary = filled.mid(0, 4).join(QStringLiteral(", "));
    if (filled.size() > 4)
        summary += QStringLiteral(" and %1 more").arg(filled.size() - 4);
    return summary;
}

QMap<QString, QString> IngestModel::nameIPTC() const
{
    if (!(projectMode() ? projectApplyTemplate() : m_options.applyTemplate()))
        return {};
    const MetadataTemplate metadata = ingestTemplate();
    QMap<QString, QString> names;
    // Values with a brace are left out, as they hold a placeholder and not finished text: "Final"
    // can go into a file name, "{job} Final" can't.
    for (auto value = metadata.values.cbegin(); value != metadata.values.cend(); ++value)
        if (metadata.apply.contains(value.key()) && !value.value().contains(QLatin1Char('{')))
            names.insert(value.key(), value.value());
    return names;
}

std::optional<QString> IngestModel::projectRenameExample() const
{
    if (!projectMode() || !m_options.projectRename())
        return std::nullopt;
    // Relies on chosen() returning only sources whose files have been read, as the list is
    // dereferenced unchecked. The first photo found is rendered with sequence number 1; with no
    // photo there is no example.
    for (const IngestSource &source : chosen()) {
        for (const SourceFile &file : *source.files) {
            if (!isExampleFile(file))
                continue;
            const QString name = RenameTemplate(m_options.projectRenameTemplate())
                                     .render(file, 1, m_project->name, std::nullopt, std::nullopt, {});
            return name + QLatin1Char('.') + file.ext();
        }
    }
    return std::nullopt;
}

void IngestModel::refreshInfo(const QString &url)
{
    const int index = indexOf(url);
    if (index < 0 || !m_sources[index].files)
        return;
    // Everything the background thread needs is copied here, on the model's side, so the count
    // runs on a fixed list while m_sources is free to change.
    const QList<SourceFile> files = *m_sources[index].files;
    const auto project = m_project ? std::optional<QString>(m_project->folder) : std::nullopt;
    const QStringList locations = m_project ? m_project->allLocations() : QStringList();
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), url, files, project, locations,
                                          ledger = m_ledger] {
        const CardInfo info = factsOf(files, project, locations, *ledger);
        // The result goes back to the main thread before the model is touched. Whether the model
        // still exists is tested there too, since a test on the worker could be out of date by the
        // next line.
        MainThread::post([self, url, info] {
            if (!self)
                return;
            // Looked up again by url: sources may have been added or removed during the count, and
            // the old index could now belong to another card.
            const int found = self->indexOf(url);
            if (found < 0)
                return;
            self->m_sources[found].info = info;
            emit self->sourcesChanged();
        });
    });
}

void IngestModel::changeCopyTo()
{
    if (!m_project || !m_chooseFolder)
        return;
    // Changes are made to this local copy and stored only at the end, so returning early after a
    // cancelled dialog or a refusal leaves the saved project as it was.
    Project home = m_project->atHome();
    const QString name = QFileInfo(home.root()).fileName();
    const auto chosenFolder = m_chooseFolder(
        QStringLiteral("Copy Here"),
        QStringLiteral("Where should this hand-in, and the ones after it, be copied? Korvelo makes a \"") + name
            + QStringLiteral("\" folder in there, laid out as the project."));
    if (!chosenFolder || chosenFolder->isEmpty())
        return;
    QString location;
    try {
        location = home.makeLocation(*chosenFolder);
    } catch (const Project::Failure &failure) {
        alert(couldNotUse, QString::fromUtf8(failure.what()));
        return;
    }
    // The folder used for copies until now joins the locations, so photos already copied there can
    // still be found after the switch.
    QStringList locations = home.locations.value_or(QStringList());
    if (home.copyTo && !locations.contains(*home.copyTo))
        locations.append(*home.copyTo);
    const QString standardised = Project::standardised(location);
    // Choosing the folder that holds the project leads back to the project itself: with a root of
    // "/Jobs/Smith", choosing "/Jobs" gives "/Jobs/Smith". The separate copy folder is then
    // cleared. Both sides are standardised so that two spellings of one folder match.
    if (standardised == Project::standardised(home.root())) {
        home.copyTo.reset();
    } else {
        home.copyTo = standardised;
        if (!locations.contains(standardised))
            locations.append(standardised);
        if (const std::optional<QString> refusal = home.chooseDestination(standardised)) {
            alert(couldNotUse, *refusal);
            return;
        }
    }
    home.locations = locations;
    ProjectStore::update(home);
    setProject(home);
}

void IngestModel::changeBackup()
{
    if (!m_project || !m_chooseFolder)
        return;
    Project home = m_project->atHome();
    const auto chosenFolder = m_chooseFolder(
        QStringLiteral("Back Up Here"),
        QStringLiteral("Where should this hand-in, and the ones after it, be backed up? Ideally not the drive it's "
                       "copied to."));
    if (!chosenFolder || chosenFolder->isEmpty())
        return;
    const QString name = QFileInfo(home.root()).fileName();
    const QString chosenPath = QDir::cleanPath(*chosenFolder);
    // The project's name is added only if the chosen folder does not already carry it. For a
    // project named Smith, "/Backup" becomes "/Backup/Smith", and "/Backup/Smith" stays as it is,
    // so choosing the same backup again does not nest it.
    const QString target = Project::standardised(
        QFileInfo(chosenPath).fileName() == name ? chosenPath : chosenPath + QLatin1Char('/') + name);
    // Tested before the folder is made, so a refused choice leaves no empty folder behind.
    if (refuseBackupTarget(target, home)) {
        alert(QStringLiteral("The backup can't be the project's own folder"), QString());
        return;
    }
    if (const int error = DurableFolders::make(target)) {
        qCWarning(ingestModelLog) << "backup folder" << target << "could not be made:" << SystemError::describe(error);
        alert(couldNotUse, SystemError::describe(error));
        return;
    }
    if (const std::optional<QString> refusal = home.chooseDestination(target)) {
        alert(couldNotUse, *refusal);
        return;
    }
    home.backupPath = target;
    ProjectStore::update(home);
    setProject(home);
}

// A backup inside the folder the copies go to, or inside the project, would be scanned as
// part of the project (each photo twice) and mirrored into itself.
bool IngestModel::refuseBackupTarget(const QString &target, const Project &home) const
{
    // Both folders are tested because changeCopyTo can send the copies somewhere other than the
    // project's root.
    return IngestDrives::isInside(target, home.copyFolder()) || IngestDrives::isInside(target, home.root());
}
