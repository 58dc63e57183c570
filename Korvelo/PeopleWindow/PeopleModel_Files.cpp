// People files: the named people carried to and from another project.
#include "Korvelo/PeopleWindow/PeopleModel.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/PeopleWindow/TermsLink.h"
#include "KorveloCore/Analysis/FaceStore.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/PeopleExport.h"
#include "Platform/Files/AtomicFile.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int fingerprintsEach = 8;
const QString fileFilter = QStringLiteral("People files (*.kvpeople)");

// Unnamed people are left out and a shared name appears once. importFrom() compares this set from
// before and after the regroup.
QSet<QString> names(const QList<PeopleGrouper::Person> &people)
{
    QSet<QString> names;
    for (const PeopleGrouper::Person &person : people)
        if (person.name)
            names.insert(*person.name);
    return names;
}

void showReport(QWidget *window, const PeopleModel::Report &report)
{
    // The window may be null when it was closed during an import; the box then opens without a
    // parent.
    QMessageBox box(QMessageBox::Information, QString(), report.message, QMessageBox::Ok, window);
    box.setInformativeText(report.informative);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace

QString PeopleModel::exportQuestion(int named)
{
    // One gives "Export 1 named person?", three gives "Export 3 named people?".
    return QStringLiteral("Export %1 named %2?").arg(named).arg(named == 1 ? QStringLiteral("person") : QStringLiteral("people"));
}

void PeopleModel::exportPeople(QWidget *window)
{
    // Without a named person there is nothing to export, so a beep replaces the question.
    const int count = named();
    if (count == 0)
        return Beep::sound();
    QMessageBox question(QMessageBox::Question, QString(), exportQuestion(count), QMessageBox::NoButton, window);
    question.setInformativeText(
        QStringLiteral("The file holds each named person's name and a few face fingerprints, so the next project can "
                       "recognise them. Face fingerprints can identify people and count as biometric data under data "
                       "protection law.\n\nYou're responsible for using them lawfully: have the people's consent where "
                       "the law needs it, keep the file private, and delete it when you no longer need it. It stays on "
                       "your computer or wherever you save it; Korvelo never receives it."));
    // The pointer is kept to tell the answer apart afterwards. Cancel, Escape and closing the box
    // all leave a different clicked button, and nothing is written.
    QPushButton *exportButton = question.addButton(QStringLiteral("Export\u2026"), QMessageBox::AcceptRole);
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(exportButton);
    // Under the text, where an accessory sits: the box's layout has no other place for it.
    if (auto *grid = qobject_cast<QGridLayout *>(question.layout()))
        grid->addWidget(new TermsLink(&question), grid->rowCount(), 1, Qt::AlignLeft);
    question.setWindowModality(Qt::WindowModal);
    question.exec();
    if (question.clickedButton() != exportButton)
        return;
    const QString path = QFileDialog::getSaveFileName(window, QString(),
                                                      m_project.name + QStringLiteral(" People.kvpeople"), fileFilter);
    // The path is empty when the user cancels the dialog.
    if (path.isEmpty())
        return;
    // A failed write is shown with its reason; a successful one ends without a message.
    if (const std::optional<QString> failure = writeExport(path)) {
        QMessageBox box(QMessageBox::Warning, QString(), *failure, QMessageBox::Ok, window);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    }
}

std::optional<QString> PeopleModel::writeExport(const QString &path) const
{
    // The whole list is handed over, not what shown() returns, so the window's scope and search
    // don't narrow the export.
    const PeopleExport file = PeopleExport::make(m_people, FaceStore(m_project.folder).load(), fingerprintsEach);
    try {
        AtomicFile::write(path, file.toJson());
    } catch (const AtomicFile::Failure &failure) {
        // The failure becomes text here, so callers need no try block and can treat an empty
        // result as success. Exceptions of other types pass through.
        return QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

void PeopleModel::importPeople(QWidget *window)
{
    // The second filter also lets a .json file be picked. The ending decides nothing later:
    // importFrom() judges the file by its size and content.
    const QString path = QFileDialog::getOpenFileName(
        window, QStringLiteral("Choose a People file exported from another project"), QString(),
        fileFilter + QStringLiteral(";;JSON (*.json)"));
    if (path.isEmpty())
        return;
    // The report may come after the regroup, when the window could be gone. QPointer turns null in
    // that case instead of dangling.
    importFrom(path, [window = QPointer<QWidget>(window)](const Report &report) { showReport(window, report); });
}

void PeopleModel::importFrom(const QString &path, std::function<void(const Report &)> report)
{
    QFile in(path);
    std::optional<PeopleExport> file;
    // A file far bigger than any people file is refused unread, never loaded whole.
    if (in.open(QIODevice::ReadOnly) && in.size() <= largestPeopleFile)
        file = PeopleExport::fromJson(in.readAll());
    // A file that can't be opened, is too big, doesn't parse or holds no people gets the same
    // message. This return comes before save(), so the project's edits stay as they were.
    if (!file || file->people.isEmpty())
        return report({notAPeopleFile, QString()});

    // Saved before the regroup is asked for, because regroup() is handed the project and not the
    // imported people. The file's people are merged into those already known, not put in their
    // place.
    save([&file](PeopleEdits &edits) { edits.known = PeopleExport::merged(edits.known, file->people); });
    // The names must be noted before the regroup, as m_people may have been replaced by the time
    // its callback runs.
    const QSet<QString> before = names(m_people);
    QStringList imported;
    for (const KnownPerson &person : file->people)
        imported.append(person.name);
    const qsizetype count = file->people.size();
    // The callback can outlive this call, so what it needs is captured by value and the model
    // through a QPointer. If the model is gone by then, no report is made.
    m_scanner.regroup(m_project, [self = QPointer<PeopleModel>(this), before, imported, count, report] {
        if (!self)
            return;
        QStringList recognised;
        // A name counts as recognised when the file brought it and nobody here had it before. If
        // Anna was already named and the file holds Anna and Ben, a group now called Ben is
        // reported and Anna isn't.
        for (const QString &name : names(self->m_people))
            if (imported.contains(name) && !before.contains(name))
                recognised.append(name);
        // A QSet has no fixed order, so the names are sorted for the message.
        std::sort(recognised.begin(), recognised.end());
        // The number is of people in the file, not of those recognised, so "Imported 5 people" can
        // stand above a shorter list of names or none.
        const QString message = QStringLiteral("Imported %1 %2").arg(count).arg(count == 1 ? QStringLiteral("person") : QStringLiteral("people"));
        report({message, recognised.isEmpty()
                             ? QStringLiteral("Nobody here matches them yet. Anyone who turns up as faces are found "
                                              "gets their name.")
                             : QStringLiteral("Recognised here: ") + recognised.join(QStringLiteral(", "))
                                   + QStringLiteral(". Check them: rename anyone who's wrong, and that name wins.")});
    });
}
