// A person's photos as a sheet, opened from the People window, and Not This Person on it.
#include "Korvelo/MainWindow/ProjectsAndPeople.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Loupe/KeyTargets.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetFiltering.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetTab.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabChanges.h"
#include "Korvelo/MainWindow/Seams/Sheet/TabMaking.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

#include <QDir>
#include <QMainWindow>

#include <algorithm>

namespace {

// Cleaning the joined path lets it be compared as text with the cleaned paths of the library's
// photos.
QString underRoot(const QString &root, const QString &relative)
{
    return QDir::cleanPath(root + QLatin1Char('/') + relative);
}

// A file's path relative to the project folder, as the face store keeps it; the whole
// path for a file outside.
QString relativeToRoot(const QString &root, const QString &file)
{
    const QString path = QDir::cleanPath(file);
    // The slash at the end of the prefix keeps neighbours with a similar name apart: under the
    // root "/a/Trip", "/a/Trip/d/x.jpg" becomes "d/x.jpg", while "/a/Trip2/x.jpg" is returned
    // whole. The root must come in already standardised and without a closing slash, as openPerson
    // stores it in the person link.
    const QString prefix = root + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

} // namespace

// Makes a library over the scope folder, ties it to the person, shows it in a tab and then narrows
// the filter to the photos that hold the person. The person link set here is what notThisPerson
// later reads back.
void ProjectsAndPeople::openPerson(const Project &project, const PeopleGrouper::Person &person, const QString &scope,
                                   bool recursive)
{
    const QString root = Project::standardised(project.folder);
    QSet<QString> personPaths;
    for (const QString &photo : person.photos())
        personPaths.insert(underRoot(root, photo));
    QHash<QString, double> faceSizes;
    for (const PeopleGrouper::FaceRef &face : person.faces) {
        const QString path = underRoot(root, face.path);
        // A photo can hold several faces of this person, and the largest one counts: sizes 0.02
        // and then 0.05 for one file leave 0.05.
        faceSizes.insert(path, std::max(double(face.size), faceSizes.value(path, 0)));
    }

    // The state of the tab now open is saved first, since the steps below replace that tab or move
    // away from it.
    m_neighbours.tabMaking.saveTabState();
    const std::shared_ptr<Library> library = m_neighbours.showing.wire(Library::make({scope}, recursive));
    library->setStacked(false);
    library->setTitle(QStringLiteral("People \u203A ") + person.name.value_or(QStringLiteral("Person")));
    library->setPerson(Library::PersonLink{root, person.id, person.name});
    library->setFaceSizes(std::move(faceSizes));
    library->setSort(SortMethod::faceSize);
    library->setReversed(false);

    const auto tab = std::make_shared<SheetTab>(library);
    if (m_neighbours.tabMaking.currentTabIsUntitled()) {
        m_neighbours.tabChanges.replaceCurrentTab(tab);
    } else {
        m_neighbours.tabMaking.appendCurrentTab(tab);
    }
    m_neighbours.showing.show(tab, false);

    // The filter works with positions in the library's photo list, so the paths are turned into
    // indices of this very library. Photos of the person outside the scope folder match nothing
    // and are left out.
    QSet<int> shown;
    for (qsizetype index = 0; index < library->photos().size(); ++index)
        if (personPaths.contains(QDir::cleanPath(library->photos().at(index).url())))
            shown.insert(int(index));
    library->setPersonPhotos(shown);
    // The callback borrows the local set by reference, so it may run only during this call.
    m_neighbours.filtering.changeFilter([&shown](SheetFilter &filter) {
        filter.view = SheetFilter::View::selected;
        filter.selected = shown;
    });
    m_neighbours.window.window()->show();
    m_neighbours.window.window()->raise();
    m_neighbours.window.window()->activateWindow();
}

void ProjectsAndPeople::notThisPerson()
{
    // Acts only on a sheet that openPerson has tied to a person.
    if (!m_neighbours.sheet.library() || !m_neighbours.sheet.library()->person())
        return;
    const QList<int> chosen = m_neighbours.keys.keyTargets();
    if (chosen.isEmpty())
        return;
    // A copy, so the link stays valid through the filter change and the regrouping below.
    const Library::PersonLink link = *m_neighbours.sheet.library()->person();
    QSet<QString> takenOut;
    for (int photo : chosen)
        takenOut.insert(relativeToRoot(link.projectFolder, m_neighbours.sheet.library()->photos().at(photo).url()));

    // The person is looked up again by id, as the grouping may have changed since the sheet was
    // opened. If there is no source of people or the id is gone, the method ends before anything
    // is recorded.
    const PeopleWindowSource &windows = peopleWindows;
    const QList<PeopleGrouper::Person> people =
        windows.people ? windows.people(link.projectFolder) : QList<PeopleGrouper::Person>();
    const auto person = std::find_if(people.cbegin(), people.cend(),
                                     [&link](const PeopleGrouper::Person &each) { return each.id == link.personID; });
    if (person == people.cend())
        return;
    // The faces taken out are kept apart from one the person keeps, or from the person
    // itself when none is left.
    QString anchor = person->id;
    for (const PeopleGrouper::FaceRef &face : person->faces)
        if (!takenOut.contains(face.path)) {
            // With faces in a.jpg, b.jpg and c.jpg and a.jpg taken out, the anchor is the key of
            // the face in b.jpg, the first one kept. With all three taken out it stays the
            // person's id.
            anchor = face.key();
            break;
        }
    QHash<QString, QString> notThis;
    // Each face this person has in a chosen photo is recorded, so a photo with two of them adds
    // two entries with the same anchor.
    for (const PeopleGrouper::FaceRef &face : person->faces)
        if (takenOut.contains(face.path))
            notThis.insert(face.key(), anchor);
    const Project project = Project::containing(link.projectFolder).value_or(Project::loose(link.projectFolder));
    if (peopleWindows.recordNotThis)
        peopleWindows.recordNotThis(project, notThis);

    m_neighbours.filtering.changeFilter([&chosen](SheetFilter &filter) {
        // An empty selection is left as it is; otherwise the chosen photos leave the sheet's
        // filter by the same indices keyTargets gave.
        if (filter.selected.isEmpty())
            return;
        for (int photo : chosen)
            filter.selected.remove(photo);
    });
    // Regrouping comes after the recording, so that it can take the new separations into account.
    if (peopleWindows.regroup)
        peopleWindows.regroup(project);
    // Counts photos and not faces: one photo with two faces of the person is reported as one.
    const qsizetype count = chosen.size();
    m_neighbours.messages.showBanner(
        QString::number(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"))
            + QStringLiteral(" taken out of ") + link.name.value_or(QStringLiteral("this person")) + QLatin1Char('.'),
        true, false);
}
