/*
 * Tests what PeopleModel makes of a project's grouped faces: scopes, filters, names, merges,
 * export, import and cut heads. PeopleFaces writes photos and face records into a temporary
 * project, the fixture's scanner groups them into people, and a model built on that scanner is
 * asked what it shows. Edits take the long way round: they are saved in the project folder, the
 * scanner groups again, and the model emits changed. Tests therefore have to wait for a regroup
 * before they look at people, and look them up afresh afterwards.
 */
#include "Korvelo/PeopleWindow/PeopleModel.h"

#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "KorveloCore/Analysis/PeopleEdits.h"
#include "KorveloCore/Analysis/PeopleExport.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PeopleFaces.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins label and prefix into one text so that a single comparison covers both and their order.
// The whole event has an empty prefix and reads "Whole event = "; a folder alone has a prefix that
// itself starts with "=", as in "Day 1 › Ceremony = =RAWS/Day 1/Ceremony/".
QStringList labels(const QList<PeopleModel::Scope> &scopes)
{
    QStringList labels;
    for (const PeopleModel::Scope &scope : scopes)
        labels.append(scope.label + QStringLiteral(" = ") + scope.prefix);
    return labels;
}

// One line per person, the id and then the name, with "-" for someone unnamed. The merge test
// filters these lines by name to count who bears it.
QStringList describedPeople(const QList<PeopleGrouper::Person> &people)
{
    QStringList lines;
    for (const PeopleGrouper::Person &person : people)
        lines.append(person.id + QStringLiteral(" ") + person.name.value_or(QStringLiteral("-")));
    return lines;
}

// A wedding of two days whose RAW folder is RAWS, saved as a project.
Project savedProject(const QString &folder)
{
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = folder;
    project.days = 2;
    project.dayFolders = true;
    project.rawsAndFinals = true;
    project.save();
    return project;
}

// Gives each test its own project on disk with four photos already grouped. A model made on this
// scanner afterwards has its people at once, which the tests rely on when they use withFace()
// right after building one.
class PeopleModelTest : public testing::Test
{
protected:
    // Ana (axis 0) on three photos of day 1, someone (axis 1) on two of day 2, a
    // stranger (axis 2) on one; Ana is named, with the name in small letters.
    void SetUp() override
    {
        // The project needs its folder before the records are written, and the records have to be
        // there before regroup() reads them.
        project = savedProject(folder.path());
        records = PeopleFaces::write(project.folder, {{QStringLiteral("RAWS/Day 1/a.jpg"), {0}},
                                                      {QStringLiteral("RAWS/Day 1/b.jpg"), {0, 1}},
                                                      {QStringLiteral("RAWS/Day 1/Ceremony/c.jpg"), {0}},
                                                      {QStringLiteral("RAWS/Day 2/d.jpg"), {1, 2}}});
        regroup();
    }

    // Groups the project again from what is on disk and waits for the scanner's callback. Call it
    // after saving PeopleEdits or writing more faces, or a new model would still be given the old
    // grouping.
    void regroup()
    {
        bool done = false;
        scanner.regroup(project, [&done] { done = true; });
        ASSERT_TRUE(Wait::until([&done] { return done; }));
    }

    // Finds a person by one of their faces, the key being the photo's path in the project, "#" and
    // the face's index in that photo: "RAWS/Day 2/d.jpg#1" is the second face of d.jpg. Face keys
    // outlast a regroup, while the grouping around them may change. The person is returned as a
    // copy, or nullopt when nobody has that face.
    std::optional<PeopleGrouper::Person> withFace(PeopleModel &model, const QString &key)
    {
        for (const PeopleGrouper::Person &person : model.people())
            for (const PeopleGrouper::FaceRef &face : person.faces)
                if (face.key() == key)
                    return person;
        return std::nullopt;
    }

    // Runs a change and tells whether the model emitted changed before the wait ran out. The
    // connection is made before the change, so a signal sent during the call counts too, and is
    // cut before returning because the lambda writes to a local variable.
    bool regrouped(PeopleModel &model, const std::function<void()> &change)
    {
        bool seen = false;
        const QMetaObject::Connection connection = QObject::connect(&model, &PeopleModel::changed, [&seen] { seen = true; });
        change();
        const bool done = Wait::until([&seen] { return seen; });
        QObject::disconnect(connection);
        return done;
    }

    // Declared first and so destroyed last: members go in reverse order, and the scanner has to be
    // gone before the folder it reads is removed.
    QTemporaryDir folder;
    Project project;
    QList<PhotoFaces> records;
    PeopleScanner scanner;
};

} // namespace

// The two days come from the project's settings. The folder the model was opened for gets a scope
// of its own, at the front, only where no day covers it: "RAWS/Day 1" with subfolders is simply
// Day 1, while Ceremony without subfolders is added.
TEST_F(PeopleModelTest, OffersTheDaysAndTheFolderItWasOpenedFor)
{
    struct Case
    {
        const char *name;
        // Relative to the project folder. Empty means the project folder itself, nullopt that no
        // folder was asked for.
        std::optional<QString> folder;
        bool recursive;
        QStringList scopes;
        QString scope;
    } cases[] = {
        {"whole event", std::nullopt, true,
         {"Whole event = ", "Day 1 = RAWS/Day 1/", "Day 2 = RAWS/Day 2/"}, ""},
        {"a day with subfolders", "RAWS/Day 1", true,
         {"Whole event = ", "Day 1 = RAWS/Day 1/", "Day 2 = RAWS/Day 2/"}, "RAWS/Day 1/"},
        {"a folder alone", "RAWS/Day 1/Ceremony", false,
         {"Day 1 \u203A Ceremony = =RAWS/Day 1/Ceremony/", "Whole event = ", "Day 1 = RAWS/Day 1/",
          "Day 2 = RAWS/Day 2/"},
         "=RAWS/Day 1/Ceremony/"},
        {"the project folder alone", "", false,
         {QFileInfo(project.folder).fileName() + QStringLiteral(" = ="), "Whole event = ", "Day 1 = RAWS/Day 1/",
          "Day 2 = RAWS/Day 2/"},
         "="},
    };
    for (const Case &row : cases) {
        // cleanPath drops the slash that an empty folder leaves at the end, so the project folder
        // arrives as it would from a caller.
        const std::optional<QString> opened =
            row.folder ? std::optional(QDir::cleanPath(project.folder + QLatin1Char('/') + *row.folder)) : std::nullopt;
        const PeopleModel model(project, opened, row.recursive, scanner);
        EXPECT_EQ(labels(model.scopes()), row.scopes) << row.name;
        EXPECT_EQ(model.scope(), row.scope) << row.name;
    }
    // A loose folder is no event, so its widest scope has another label.
    QTemporaryDir loose;
    EXPECT_EQ(PeopleModel(Project::loose(loose.path()), std::nullopt, true, scanner).scopes().value(0).label,
              QStringLiteral("Whole folder"));
}

// A prefix ending in a slash holds what lies below that folder; a leading "=" narrows it to files
// directly inside. The slash matters: without it "RAWS/Day 1" would also take in "RAWS/Day
// 10/e.jpg".
TEST_F(PeopleModelTest, ScopesHoldTheirFolderAndSubfoldersOrTheFolderAlone)
{
    PeopleModel model(project, std::nullopt, true, scanner);
    struct Case
    {
        const char *scope;
        const char *path;
        bool in;
    } cases[] = {
        {"=RAWS/Day 1/", "RAWS/Day 1/a.jpg", true},   {"=RAWS/Day 1/", "RAWS/Day 1/Ceremony/c.jpg", false},
        {"RAWS/Day 1/", "RAWS/Day 1/a.jpg", true},    {"RAWS/Day 1/", "RAWS/Day 1/Ceremony/c.jpg", true},
        {"RAWS/Day 1/", "RAWS/Day 10/e.jpg", false},  {"=", "a.jpg", true},
        {"=", "RAWS/a.jpg", false},                   {"", "RAWS/Day 2/d.jpg", true},
    };
    for (const Case &row : cases) {
        model.setScope(QString::fromUtf8(row.scope));
        EXPECT_EQ(model.inScope(QString::fromUtf8(row.path)), row.in) << row.scope << " " << row.path;
    }
    // As a folder, the scope loses both its "=" and its last slash and becomes an absolute path.
    // The empty scope stands for the RAW folder, not the project folder.
    model.setScope(QStringLiteral("=RAWS/Day 1/"));
    EXPECT_EQ(model.scopeFolder(), project.folder + QStringLiteral("/RAWS/Day 1"));
    model.setScope({});
    EXPECT_EQ(model.scopeFolder(), project.raws());
    // Without subfolders, Ceremony/c.jpg is left out.
    EXPECT_EQ(PeopleModel::files(project.folder + QStringLiteral("/RAWS/Day 1"), false, project),
              QStringList({project.folder + QStringLiteral("/RAWS/Day 1/a.jpg"),
                           project.folder + QStringLiteral("/RAWS/Day 1/b.jpg")}));
}

// Photos are counted within the scope. Over the whole event the first person has three (a, b, c),
// the second two (b, d) and the stranger one (d). In Day 2 only d.jpg counts, so the second person
// drops to one photo and singles rises to 2.
TEST_F(PeopleModelTest, ShowsPeopleOfMoreThanOnePhotoMostPhotosFirstAndFindsNames)
{
    // The name is tied to a face, not to a person's id, and has to be saved before the regroup
    // that puts it on the person.
    PeopleEdits edits;
    edits.names.insert(QStringLiteral("RAWS/Day 1/a.jpg#0"), QStringLiteral("ana"));
    edits.save(project.folder);
    regroup();
    PeopleModel model(project, std::nullopt, true, scanner);
    const QString ana = withFace(model, QStringLiteral("RAWS/Day 1/a.jpg#0"))->id;
    const QString second = withFace(model, QStringLiteral("RAWS/Day 2/d.jpg#0"))->id;
    const QString stranger = withFace(model, QStringLiteral("RAWS/Day 2/d.jpg#1"))->id;
    struct Case
    {
        const char *name;
        QString scope;
        QString search;
        bool singles;
        QStringList shown;
        // People with one photo in the scope, counted whether or not they are shown and whatever
        // the search: "ANA" shows one person and still leaves 1 here.
        int singlesCount;
    } cases[] = {
        {"whole event", "", "", false, {ana, second}, 1},
        {"with the people seen once", "", "", true, {ana, second, stranger}, 1},
        {"search in capitals", "", "ANA", true, {ana}, 1},
        {"day 2", "RAWS/Day 2/", "", true, {second, stranger}, 2},
        {"day 1 alone, not its ceremony", "=RAWS/Day 1/", "", false, {ana}, 1},
    };
    for (const Case &row : cases) {
        model.setScope(row.scope);
        model.setSearch(row.search);
        model.setShowSingles(row.singles);
        QStringList shown;
        for (const PeopleGrouper::Person &person : model.shown())
            shown.append(person.id);
        EXPECT_EQ(shown, row.shown) << row.name;
        EXPECT_EQ(model.singles(), row.singlesCount) << row.name;
    }
    EXPECT_EQ(model.named(), 1);
}

TEST_F(PeopleModelTest, NamesAndMergesReachThePeopleThroughTheRegroup)
{
    PeopleModel model(project, std::nullopt, true, scanner);
    // Looked up anew at each call, since every naming or merge below leads to a regroup and a
    // person held from before would be out of date.
    const auto ana = [&] { return *withFace(model, QStringLiteral("RAWS/Day 1/a.jpg#0")); };
    const auto second = [&] { return *withFace(model, QStringLiteral("RAWS/Day 2/d.jpg#0")); };
    // Blanks and line breaks around a name are trimmed before it is stored, so the file holds
    // "Ana" as well.
    ASSERT_TRUE(regrouped(model, [&] { model.setName(ana(), QStringLiteral("  Ana \n")); }));
    EXPECT_EQ(ana().name, QStringLiteral("Ana"));
    EXPECT_EQ(PeopleEdits::load(project.folder).names.values(), QStringList{QStringLiteral("Ana")});

    // Nothing to merge: the same person, or one no longer there.
    for (const auto &[merged, into] : {std::pair(ana().id, ana().id), std::pair(QStringLiteral("gone.jpg#0"), ana().id)})
        model.merge(merged, into);
    // Read from disk, so that a pointless merge which was stored but changed nothing on screen
    // would be noticed too.
    EXPECT_TRUE(PeopleEdits::load(project.folder).merges.isEmpty());

    // The named person passes the name to the unnamed one it joins.
    ASSERT_TRUE(regrouped(model, [&] { model.merge(ana().id, second().id); }));
    EXPECT_EQ(describedPeople(model.people()).filter(QStringLiteral("Ana")).size(), 1);
    EXPECT_EQ(second().name, QStringLiteral("Ana"));
    // Three photos and two make four, not five, because b.jpg shows both faces and counts once.
    EXPECT_EQ(second().photos().size(), 4);

    // A name of blanks only is empty once trimmed, and takes the name away.
    ASSERT_TRUE(regrouped(model, [&] { model.setName(second(), QStringLiteral("   ")); }));
    EXPECT_EQ(second().name, std::nullopt);
}

// Follows names from one project through a file into another. The stranger has no name and so
// isn't exported, which leaves two people in the file: Ana with eight fingerprints and Bea with
// her two.
TEST_F(PeopleModelTest, ExportedPeopleAreRecognisedInTheNextProject)
{
    PeopleEdits edits;
    edits.names.insert(QStringLiteral("RAWS/Day 1/a.jpg#0"), QStringLiteral("Ana"));
    edits.names.insert(QStringLiteral("RAWS/Day 2/d.jpg#0"), QStringLiteral("Bea"));
    edits.save(project.folder);
    // Ana on thirteen photos: the file keeps eight of her faces.
    QMap<QString, QList<int>> more;
    // Ten photos on top of the three from SetUp make Ana's thirteen, enough to reach the limit of
    // eight.
    for (int photo = 0; photo < 10; ++photo)
        more.insert(QStringLiteral("RAWS/Day 2/more%1.jpg").arg(photo), {0});
    PeopleFaces::write(project.folder, more);
    regroup();
    PeopleModel model(project, std::nullopt, true, scanner);
    const QString file = folder.filePath(QStringLiteral("Wedding People.kvpeople"));
    ASSERT_EQ(model.writeExport(file), std::nullopt);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The order is taken from the raw bytes because the parsed object below can't tell it.
    EXPECT_LT(bytes.indexOf("\"app\""), bytes.indexOf("\"people\""));
    const QJsonArray people = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("people")).toArray();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(people[0].toObject().value(QStringLiteral("fingerprints")).toArray().size(), 8);
    EXPECT_EQ(people[1].toObject().value(QStringLiteral("fingerprints")).toArray().size(), 2);

    QTemporaryDir next;
    Project second = savedProject(next.path());
    PeopleFaces::write(second.folder, {{QStringLiteral("RAWS/Day 1/x.jpg"), {0}},
                                       {QStringLiteral("RAWS/Day 1/y.jpg"), {0, 1}},
                                       {QStringLiteral("RAWS/Day 1/z.jpg"), {1}}});
    PeopleModel there(second, std::nullopt, true, scanner);
    // The import matches against people already grouped, so the new project's first scan has to be
    // over.
    ASSERT_TRUE(Wait::until([&] { return !scanner.isRunning(PeopleScanner::folderKey(second)); }));
    std::optional<PeopleModel::Report> report;
    there.importFrom(file, [&report](const PeopleModel::Report &shown) { report = shown; });
    ASSERT_TRUE(Wait::until([&report] { return report.has_value(); }));
    EXPECT_EQ(report->message, QStringLiteral("Imported 2 people"));
    EXPECT_EQ(report->informative,
              QStringLiteral("Recognised here: Ana, Bea. Check them: rename anyone who's wrong, and that name wins."));
    EXPECT_EQ(there.named(), 2);

    // Again: everyone is named already.
    report.reset();
    // The report was reset above; otherwise the wait would end at once on the first import's
    // answer.
    there.importFrom(file, [&report](const PeopleModel::Report &shown) { report = shown; });
    ASSERT_TRUE(Wait::until([&report] { return report.has_value(); }));
    EXPECT_EQ(report->informative,
              QStringLiteral("Nobody here matches them yet. Anyone who turns up as faces are found gets their name."));
}

// A refused file gets the same message whatever is wrong with it, and leaves nothing in the
// project's edits.
TEST_F(PeopleModelTest, RefusesWhatIsNoPeopleFile)
{
    PeopleModel model(project, std::nullopt, true, scanner);
    const QString name(10'000, QLatin1Char('n'));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        qint64 size; // padded with blanks to this size
    } cases[] = {
        {"no people", R"({"app": "Korvelo", "people": [], "version": 1})", 0},
        {"wrong types", R"({"app": "Korvelo", "people": {"name": 1}, "version": "1"})", 0},
        {"not JSON", "People of the Smith wedding", 0},
        {"empty", "", 0},
        // A whole file of one person past the size limit.
        {"huge", R"({"app": "Korvelo", "people": [{"name": ")" + name.toUtf8() + R"(", "fingerprints": []}], "version": 1})",
         PeopleModel::largestPeopleFile + 1},
    };
    for (const Case &row : cases) {
        const QString path = folder.filePath(QStringLiteral("import.kvpeople"));
        QFile out(path);
        // The rows share one path, so what a longer row wrote must not remain behind a shorter
        // one.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.bytes);
        // JSON allows blanks after its end, so the padded file stays well-formed and is one byte
        // over the limit. Rows of size 0 are written as they are.
        if (row.size > row.bytes.size())
            out.write(QByteArray(row.size - row.bytes.size(), ' '));
        out.close();
        std::optional<PeopleModel::Report> report;
        model.importFrom(path, [&report](const PeopleModel::Report &shown) { report = shown; });
        // There is no wait here: a refusal has to be reported before importFrom() returns.
        ASSERT_TRUE(report) << row.name;
        EXPECT_EQ(report->message, QStringLiteral("That isn't a Korvelo People file.")) << row.name;
    }
    EXPECT_FALSE(PeopleEdits::load(project.folder).known);
}

TEST(PeopleModel, AsksToExportAPersonOrPeople)
{
    EXPECT_EQ(PeopleModel::exportQuestion(1), QStringLiteral("Export 1 named person?"));
    EXPECT_EQ(PeopleModel::exportQuestion(2), QStringLiteral("Export 2 named people?"));
}

// The first head() call has no picture yet and sets off the cutting; later calls return the
// finished one. The wait asks again and again, so a count of one also shows that asking meanwhile
// starts no second cut.
TEST_F(PeopleModelTest, CutsEachHeadOnceFromItsBestPhotoInScope)
{
    PeopleModel model(project, std::nullopt, true, scanner);
    const PeopleGrouper::Person ana = *withFace(model, QStringLiteral("RAWS/Day 1/a.jpg#0"));
    int cut = 0;
    int changed = 0;
    QObject::connect(&model, &PeopleModel::headCut, [&cut] { ++cut; });
    QObject::connect(&model, &PeopleModel::changed, [&changed] { ++changed; });
    EXPECT_EQ(model.head(ana), std::nullopt);
    ASSERT_TRUE(Wait::until([&] { return model.head(ana).has_value(); }));
    const QImage head = *model.head(ana);
    // A face of 24 pixels square on a 120 × 80 photo: 1.9 times that, rounded outwards.
    EXPECT_EQ(head.size(), QSize(46, 47));
    // A head changes a tile's picture only: who is shown and their counts stay as they were.
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(changed, 0);
}
