/*
 * Carries out the wedding project window's action: create() makes a new season, save() changes the
 * one in m_form.editing. Both take the tidied shoots from the form, write the project record
 * before making folders, and may hand the project to sendCollections. A refusal goes to fail(),
 * which shows the reason and leaves the window open; success goes to finish(), and alerts follow
 * once the window has been told to close.
 */
#include "Korvelo/ProjectSheet/WeddingProjectView.h"

#include "Korvelo/ProjectSheet/CollectionsAlert.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "Korvelo/ProjectSheet/ProjectPlace.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>

#include <algorithm>

namespace {

Alert keptAlert(QStringList kept)
{
    // std::unique drops only neighbouring repeats, so the sort must come first: B, A, B becomes A,
    // B, B and then A, B.
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    Alert alert;
    alert.message = QStringLiteral("Some shoot folders couldn't be renamed");
    alert.informative = kept.join(u'\n')
        + QStringLiteral("\n\nThey keep their old names for now; their photos are where they were.");
    alert.buttons = {QStringLiteral("OK")};
    return alert;
}

} // namespace

void WeddingProjectView::create()
{
    if (m_form.editing || !m_form.root || m_form.sameNames())
        return;
    const QString folderName = m_form.folderName();
    if (folderName.isEmpty())
        return;
    const ProjectPlace::Places places = ProjectPlace::makePlaces(
        folderName, *m_form.root, m_form.backupOn ? m_form.backupRoot : std::nullopt);
    if (places.problem)
        return fail(*places.problem);
    const QString &folder = places.folder;
    const std::optional<QString> &backup = places.backup;

    const QList<Project::Shoot> shoots = m_form.cleaned();
    Project project;
    project.name = m_form.trimmedName();
    // cleaned() puts the earliest shoot first, so its date opens the season; without shoots the
    // current time stands in.
    project.firstDay = shoots.isEmpty() ? m_now() : shoots.first().date;
    project.days = 1;
    project.dayFolders = true;
    project.backupPath = backup;
    project.photographerFirst = true;
    project.rawsAndFinals = true;
    project.wedding = true;
    project.shoots = shoots;
    project.folder = folder;
    project.fitSeason();
    try {
        project.save();
    } catch (const Project::Failure &failure) {
        return fail(ProjectPlace::couldNotCreate + QString::fromUtf8(failure.what()));
    }
    project.makeFolders();
    if (const std::optional<QString> refusal = ProjectPlace::chooseDestinations(project))
        return fail(*refusal);

    // Remembered only once the record is saved and the destinations are accepted, so a refused
    // attempt doesn't change what WeddingSeasonForm::fresh() offers next.
    Defaults &settings = Defaults::standard();
    settings.setValue(NewProjectForm::rootKey, *m_form.root);
    settings.setValue(NewProjectForm::backupOnKey, m_form.backupOn);
    // Kept even with the backup off, so turning it on for the next season finds the folder again.
    if (m_form.backupRoot)
        settings.setValue(NewProjectForm::backupRootKey, *m_form.backupRoot);

    ProjectStore::add(project);
    std::optional<Alert> unsent;
    if (!shoots.isEmpty() && sendCollections)
        unsent = CollectionsAlert::ifNotPlaced(sendCollections(project));
    finish(project);
    if (unsent)
        alertRunner(*unsent);
}

void WeddingProjectView::save()
{
    if (!m_form.editing || m_form.trimmedName().isEmpty() || m_form.sameNames())
        return;
    // A copy: m_form.editing must keep the old shoots, which the rollback below needs.
    Project project = *m_form.editing;
    project.name = m_form.trimmedName();
    const QStringList kept = project.changeShoots(m_form.cleaned());
    try {
        ProjectStore::update(project);
    } catch (const Project::Failure &failure) {
        // The record on disk still names the old folders: put the renamed ones back, or
        // the next ingest splits each shoot over two folders.
        project.changeShoots(m_form.editing->shoots.value_or(QList<Project::Shoot>()));
        return fail(QStringLiteral("Couldn't save the project: ") + QString::fromUtf8(failure.what()));
    }
    project.makeFolders();
    std::optional<Alert> unsent;
    if (sendCollections)
        unsent = CollectionsAlert::ifNotPlaced(sendCollections(project));
    finish(project);
    if (unsent)
        alertRunner(*unsent);
    if (!kept.isEmpty())
        alertRunner(keptAlert(kept));
}

void WeddingProjectView::fail(const QString &error)
{
    m_form.error = error;
    refresh();
}

void WeddingProjectView::finish(const Project &project)
{
    // Worked out before m_close(), while the view still sits in its window: the owner is the
    // parent of the top-level widget, be that this view or one around it.
    m_owner = window() == this ? parentWidget() : window()->parentWidget();
    m_close();
    m_created(project);
}
