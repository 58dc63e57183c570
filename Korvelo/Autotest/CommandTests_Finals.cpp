/*
 * Holds two tests that need no open sheet and finish before they return. One makes the folders of
 * a sample project, puts a file into a delivery folder, takes that collection off the plan and
 * makes the folders again, expecting the filled folder among those kept. The other draws the live
 * request view in two states and saves each as a PNG in the test folder.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestModel.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestView.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "KorveloCore/Selects/LiveRequests.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

QString printedList(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(u'"' + item + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// Fixed name, days and collections give each run the same plan; only the parent folder varies.
Project finalsProject(const QString &folder)
{
    Project project;
    project.name = QStringLiteral("Finals Test");
    project.firstDay = QDateTime(QDate(2026, 11, 8), QTime(0, 0));
    project.days = 2;
    project.dayFolders = true;
    project.photographerFirst = true;
    project.rawsAndFinals = true;
    // "Registration" stands after both days, so the plan holds a repeated name that only its place
    // in the list tells apart.
    project.deliveryCollections = QStringList{QStringLiteral("Highlights"), QStringLiteral("Day 1"), QStringLiteral("Registration"),
                                              QStringLiteral("Keynote"), QStringLiteral("Day 2"), QStringLiteral("Registration"),
                                              QStringLiteral("Awards")};
    project.folder = QDir(folder).filePath(QStringLiteral("FinalsTest_08-Nov-2026"));
    return project;
}

} // namespace

namespace CommandTests {

void finalsTest(Autotest &test)
{
    Project project = finalsProject(test.folder);
    project.makeFolders();
    Autotest::print(QStringLiteral("made:\n") + Autotest::tree(project));

    const QStringList names =
        Project::deliveryNames(*project.deliveryCollections, QDir(project.folder).dirName(), project.firstDay);
    // Searched by its ending, since deliveryNames may put something before the collection's name.
    // The full name found here is needed for the file's path and for the comparison with the kept
    // folders.
    const auto keynote = std::find_if(names.begin(), names.end(), [](const QString &name) { return name.endsWith(QLatin1String("Keynote")); });
    if (keynote == names.end()) {
        test.finding(QStringLiteral("no delivery folder ends with Keynote: ") + printedList(names));
        test.finish();
        return;
    }
    // A delivered photo: its folder must outlive the edit that takes it off the plan.
    QFile delivered(QDir(project.folder).filePath(QStringLiteral("FINALS/Event Finals/") + *keynote
                                                  + QStringLiteral("/FinalsTest_Keynote-1.jpg")));
    // A hundred filler bytes are enough: the folder only has to hold a file, not a readable
    // picture.
    if (delivered.open(QIODevice::WriteOnly))
        delivered.write(QByteArray(100, '\x01'));
    // Closing flushes the bytes, so the file is complete before makeFolders runs again.
    delivered.close();

    // Against the first plan, Highlights, Keynote and Awards are gone and Panel is new. Of the
    // three dropped ones, only Keynote was given a file.
    project.deliveryCollections = QStringList{QStringLiteral("Day 1"), QStringLiteral("Registration"), QStringLiteral("Panel"),
                                              QStringLiteral("Day 2"), QStringLiteral("Registration")};
    // Runs on the folders already there, and returns the names that the check below searches for
    // Keynote.
    const QStringList kept = project.makeFolders();
    const QString line = QStringLiteral("after the edit (kept ") + printedList(kept) + QStringLiteral("):\n") + Autotest::tree(project);
    if (kept.contains(*keynote))
        Autotest::print(line);
    else
        test.finding(line + QStringLiteral("\nWRONG: ") + *keynote + QStringLiteral(" holds a delivered photo and was not kept"));
    test.finish();
}

void liveSheetTest(Autotest &test)
{
    LiveRequests::Request last;
    last.id = QStringLiteral("x");
    last.number = 1;
    last.at = QDateTime::currentDateTime();
    last.name = QStringLiteral("Speaker on stage");
    // With no presets set up, the request keeps its default preset.
    const QStringList presets = LightroomLink::settings().presets;
    if (!presets.isEmpty())
        last.preset = presets.first();
    struct Drawing
    {
        QString file;
        QString name;
        bool addToLast;
    };
    // The first drawing has a name and makes a request of its own; the second has no name and adds
    // to the last one.
    for (const Drawing &drawing : {Drawing{QStringLiteral("live-sheet.png"), QStringLiteral("Group shot"), false},
                                   Drawing{QStringLiteral("live-sheet-add.png"), QString(), true}}) {
        // A new model and view for each drawing, so nothing carries over from the first. The
        // callbacks can be empty because nothing is pressed.
        LiveRequestView view(std::make_shared<LiveRequestModel>(Autotest::liveRequestModel(last, drawing.name, drawing.addToLast)),
                             [] {}, [] {});
        view.resize(500, 340);
        // The view is never shown, which is when a widget normally gets its style, so it is
        // polished by hand before the grab.
        view.ensurePolished();
        const QString path = QDir(test.folder).filePath(drawing.file);
        if (view.grab().toImage().save(path, "PNG"))
            Autotest::print(QStringLiteral("saved ") + drawing.file);
        else
            test.finding(QStringLiteral("snapshot: couldn't write ") + path);
    }
    test.finish();
}

} // namespace CommandTests
