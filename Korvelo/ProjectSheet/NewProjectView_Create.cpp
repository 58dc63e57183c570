/*
 * Turns the form into a project on disk, or writes an edit back to one, and ends the sheet when
 * that works. Creating first asks for a missing name, root or backup folder, then makes the
 * places, the optional catalogue, the project file and its folders before it stores the settings
 * and registers the project. A step that fails puts its message in the form through fail(), which
 * redraws the sheet and leaves it open. What follows finish() runs with the sheet closed.
 */
#include "Korvelo/ProjectSheet/NewProjectView.h"

#include "Korvelo/ProjectSheet/CollectionsAlert.h"

#include "Korvelo/ProjectSheet/ProjectPlace.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Selects/LightroomCatalog.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

QString keptMessage(const QStringList &kept)
{
    return QStringLiteral("Kept in Event Finals: %1 folder%2 with files in")
        .arg(kept.size())
        .arg(kept.size() == 1 ? QString() : QStringLiteral("s"));
}

// Each path is copied first because QString::replace changes the string in place. "Finals/Day 1"
// becomes "Finals › Day 1", one path to a line.
QString keptFolders(const QStringList &kept)
{
    QStringList lines;
    for (const QString &path : kept)
        lines.append(QString(path).replace(u'/', QStringLiteral(" \u203A ")));
    return lines.join(u'\n')
        + QStringLiteral("\n\nThey're no longer on the list, but have files in, so they stay. Move the files out to "
                         "remove them.");
}

} // namespace

// Goes through name, root and backup in that order and stops at the first one left open. Answers
// stay in the form, so a root chosen before the backup question is cancelled isn't asked for again
// on the next press.
void NewProjectView::createAskingForWhatsMissing()
{
    m_form.nudge.reset();
    if (m_form.trimmedName().isEmpty()) {
        m_form.nudge = QStringLiteral("Type the project's name first");
        m_name->setFocus();
        refresh();
        return;
    }
    if (const std::optional<QString> problem = m_form.nameProblem()) {
        fail(*problem);
        return;
    }
    if (!m_form.root) {
        m_form.root = askForFolder(
            QStringLiteral("Where should projects live? Korvelo makes each project's folder in here."));
        if (!m_form.root) {
            m_form.nudge = QStringLiteral("Choose where projects live to create it");
            refresh();
            return;
        }
    }
    // The catalogue folder isn't asked for: the form starts with the settings' one, or Pictures › Lightroom.
    if (m_form.backupOn && !m_form.backupRoot && !askForBackup()) {
        refresh();
        return;
    }
    refresh();
    if (m_form.ready())
        create();
}

// True means creating can go on, with a folder or with backup switched off. The case numbers are
// positions in the buttons list, so the two must change together. Cancelling the folder panel
// gives false and leaves backupOn set, so the question returns on the next press.
bool NewProjectView::askForBackup()
{
    Alert alert;
    alert.message = QStringLiteral("Back up every photo to another drive?");
    alert.informative = QStringLiteral("Each photo is copied to a backup folder as it comes off the card, ideally on "
                                       "another drive. Choose where, or create the project without one.");
    alert.buttons = {QStringLiteral("Choose Backup Folder\u2026"), QStringLiteral("Create Without Backup"), Alert::cancel};
    switch (alertRunner(alert)) {
    case 0:
        m_form.backupRoot = askForFolder(QStringLiteral("Where should backups go? Ideally another drive."));
        return m_form.backupRoot.has_value();
    case 1:
        m_form.backupOn = false;
        showInputs();
        return true;
    default:
        return false;
    }
}

void NewProjectView::create()
{
    if (!m_form.root)
        return;
    if (const std::optional<QString> problem = m_form.nameProblem())
        return fail(*problem);
    const QString autoName = m_form.autoName();
    const ProjectPlace::Places places = ProjectPlace::makePlaces(
        autoName, *m_form.root, m_form.backupOn ? m_form.backupRoot : std::nullopt);
    if (places.problem)
        return fail(*places.problem);
    const QString &folder = places.folder;
    const std::optional<QString> &backup = places.backup;

    Project project;
    project.name = m_form.trimmedName();
    project.firstDay = m_form.firstDay;
    project.days = m_form.days;
    project.dayFolders = true;
    project.backupPath = backup;
    project.folder = folder;
    const QStringList items = m_form.deliveryItems();
    // An empty list is stored as no list at all, which also keeps askForCollections() from running
    // below.
    const std::optional<QStringList> list = items.isEmpty() ? std::nullopt : std::optional(items);
    if (m_form.video) {
        project.video = true;
        project.rawsAndFinals = false;
        project.sortingFolders = list;
    } else {
        project.photographerFirst = true;
        project.rawsAndFinals = true;
        project.deliveryCollections = list;
        project.folderPlan = m_form.folderPlan;
    }
    // The catalogue comes before the project file because its path is saved in it; if making it
    // fails, no project file is written.
    std::optional<QString> catalogue;
    if (wantsCatalogue()) {
        try {
            catalogue = catalogueFor(autoName, folder);
        } catch (const LightroomCatalog::Failure &failure) {
            return fail(failure.sentence());
        }
        project.lightroomCatalog = catalogue;
    }
    try {
        project.save();
    } catch (const Project::Failure &failure) {
        return fail(ProjectPlace::couldNotCreate + QString::fromUtf8(failure.what()));
    }
    project.makeFolders();
    if (const std::optional<QString> refusal = ProjectPlace::chooseDestinations(project))
        return fail(*refusal);

    // Stored after the last step that can end in fail(), so a failed attempt leaves the defaults
    // for the next project as they were. A video job doesn't touch the catalogue choices, and a
    // backup folder is remembered even with backup off.
    Defaults &settings = Defaults::standard();
    if (!m_form.video && !m_form.catalogUnavailable) {
        settings.setValue(NewProjectForm::makeCatalogKey, m_form.makeCatalog);
        if (m_form.makeCatalog && m_form.catalogRoot)
            settings.setValue(NewProjectForm::catalogRootKey, *m_form.catalogRoot);
    }
    settings.setValue(NewProjectForm::rootKey, *m_form.root);
    settings.setValue(NewProjectForm::backupOnKey, m_form.backupOn);
    settings.setValue(NewProjectForm::addDateKey, m_form.addDate);
    if (m_form.backupRoot)
        settings.setValue(NewProjectForm::backupRootKey, *m_form.backupRoot);

    // Registered before finish() emits created, so a listener can already look for the project in
    // the store.
    ProjectStore::add(project);
    finish(project);
    if (!m_form.video && list)
        askForCollections(project);
    if (catalogue)
        LightroomCatalog::open(*catalogue);
}

bool NewProjectView::wantsCatalogue() const
{
    return !m_form.video && !m_form.catalogUnavailable && m_form.makeCatalog && m_form.catalogRoot;
}

// Needs wantsCatalogue() to be true first, since catalogRoot is dereferenced. A catalogue left by
// an earlier try whose save failed is reused instead of made again.
QString NewProjectView::catalogueFor(const QString &name, const QString &projectFolder) const
{
    // A catalogue already there under the project's name is the project's.
    const QString existing = LightroomCatalog::location(name, *m_form.catalogRoot);
    return QFileInfo::exists(existing) ? existing : LightroomCatalog::make(name, *m_form.catalogRoot, projectFolder);
}

void NewProjectView::askForCollections(const Project &project)
{
    if (!sendCollections)
        return;
    if (const std::optional<Alert> alert = CollectionsAlert::ifNotPlaced(sendCollections(project)))
        alertRunner(*alert);
}

// Edits a copy of the project, so fields the form doesn't set are kept and a failed update leaves
// m_form.editing unchanged.
void NewProjectView::save()
{
    if (!m_form.editing || m_form.trimmedName().isEmpty())
        return;
    Project project = *m_form.editing;
    project.name = m_form.trimmedName();
    project.firstDay = m_form.firstDay;
    project.days = m_form.days;
    if (!project.ingested) {
        project.photographerFirst = true;
        project.dayFolders = true;
    }
    const QStringList earlier = project.deliveryCollections.value_or(QStringList());
    const QStringList items = m_form.deliveryItems();
    project.deliveryCollections = items.isEmpty() ? std::nullopt : std::optional(items);
    try {
        ProjectStore::update(project);
    } catch (const Project::Failure &failure) {
        return fail(QStringLiteral("Couldn't save the project: ") + QString::fromUtf8(failure.what()));
    }
    const QStringList kept = project.makeFolders();
    finish(project);
    // The comparison counts order too: A, B changed to B, A sends the job again, while a list
    // emptied by the edit sends none.
    if (items != earlier && !items.isEmpty())
        askForCollections(project);
    if (!kept.isEmpty()) {
        Alert alert;
        alert.message = keptMessage(kept);
        alert.informative = keptFolders(kept);
        alert.buttons = {QStringLiteral("OK")};
        alertRunner(alert);
    }
}

// showInputs() blocks signals while it fills the controls, so the derived texts need a refresh()
// of their own.
void NewProjectView::applyReply(const BriefImport::Reply &reply)
{
    m_form.applyReply(reply);
    showInputs();
    refresh();
}

void NewProjectView::setFolderPlan(const std::optional<FolderPlan> &plan)
{
    m_form.folderPlan = plan;
    refresh();
}

void NewProjectView::fail(const QString &error)
{
    m_form.error = error;
    refresh();
}

void NewProjectView::finish(const Project &project)
{
    m_close();
    emit created(project);
}
