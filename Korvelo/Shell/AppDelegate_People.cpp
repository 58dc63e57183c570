// The people scanner and the People window, built apart, wired into the main window, the
// ingest, the task list and the launch diagnostics.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/PeopleModel.h"
#include "Korvelo/PeopleWindow/PeopleView.h"
#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "Platform/Desktop/Notifications.h"

namespace {

// Bundles what the main window needs from the people feature as plain functions, so it can open
// views and record edits through them. All of them go through the one shared scanner or the
// project's own folder.
PeopleWindowSource peopleWindows()
{
    PeopleWindowSource windows;
    windows.available = FaceDetector::available;
    windows.makeView = [](const Project &project, const std::optional<QString> &folder, bool recursive,
                          std::function<void()>, PeopleWindowSource::OpenPerson open) -> QWidget * {
        auto *model = new PeopleModel(project, folder, recursive, PeopleScanner::shared());
        // Set before the view is built on the model, so the view never sees the model without it.
        model->open = std::move(open);
        return new PeopleView(model);
    };
    windows.people = [](const QString &projectFolder) { return PeopleScanner::shared().people(projectFolder); };
    windows.recordNotThis = [](const Project &project, const QHash<QString, QString> &notThis) {
        // The saved edits are loaded first and added to, so writing them back keeps the ones
        // already recorded for the project.
        PeopleEdits edits = PeopleEdits::load(project.folder);
        for (auto entry = notThis.cbegin(); entry != notThis.cend(); ++entry)
            edits.notThis.insert(entry.key(), entry.value());
        edits.save(project.folder);
    };
    windows.regroup = [](const Project &project) { PeopleScanner::shared().regroup(project); };
    return windows;
}

} // namespace

void AppDelegate::wirePeople()
{
    m_main.projectsAndPeople().peopleWindows = peopleWindows();

    // Works on a copy of the current services and changes one member, so the others keep their
    // values when the whole set is put back.
    IngestServices services = IngestServices::current();
    services.peopleScan = [](const Project &project) { PeopleScanner::shared().scan(project); };
    IngestServices::setCurrent(std::move(services));

    m_main.backgroundStatus().backgroundSources.peopleScanner = [] { return PeopleScanner::shared().rows(); };
    // The status pulls its rows from the scanner, so each change only has to trigger a refresh.
    // Delivery on the main thread matters because the refresh touches the window.
    Notifications::center().observe(
        PeopleScanner::changed, this, [this](const Notification &) { m_main.backgroundStatus().refreshBackupStatus(); },
        Notifications::Delivery::MainThread);

    m_main.loupeTools().personFaceCentre = [this]() -> std::optional<QPointF> {
        const std::shared_ptr<Library> &library = m_main.library();
        const std::optional<QString> photo = m_main.loupeTools().currentURL();
        // There is a face to centre on only when the open library belongs to a person and a photo
        // is showing; otherwise the loupe gets no point.
        if (!library || !library->person() || !photo)
            return std::nullopt;
        const Library::PersonLink &link = *library->person();
        // The photo's path is made relative to the project folder before the lookup among that
        // project's people.
        return PeopleScanner::faceCentre(PeopleScanner::shared().people(link.projectFolder), link.personID,
                                         FaceStore(link.projectFolder).relative(*photo));
    };

    diagnosticPeople.showFolder = [this](const QString &folder, bool recursive) {
        m_main.projectsAndPeople().showPeople(folder, recursive);
    };
    diagnosticPeople.scan = [](const Project &project) { PeopleScanner::shared().scan(project); };
    diagnosticPeople.isScanning = [](const QString &projectKey) { return PeopleScanner::shared().isRunning(projectKey); };
    diagnosticPeople.photosPerPerson = [](const QString &projectKey) {
        QList<int> photos;
        // Counts keep the scanner's order, so a position here is the number to open a person by:
        // for counts of 12 and 5, person 1 is the one with 5 photos.
        for (const PeopleGrouper::Person &person : PeopleScanner::shared().people(projectKey))
            photos.append(int(person.photos().size()));
        return photos;
    };
    diagnosticPeople.openPerson = [this](const Project &project, int person, const QString &scope, bool recursive) {
        const QList<PeopleGrouper::Person> people = PeopleScanner::shared().people(PeopleScanner::folderKey(project));
        // Numbers start at 0: with three people, 0 to 2 open someone, while -1 or 3 does nothing.
        // The list is fetched again on each call, so a regrouping in between can change whom a
        // number means.
        if (person >= 0 && person < int(people.size()))
            m_main.projectsAndPeople().openPerson(project, people[person], scope, recursive);
    };
}
