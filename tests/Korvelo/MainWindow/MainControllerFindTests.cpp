/*
 * Drives finds and replaces through a MainController that shows three photos in a grid, then
 * checks the reported lines, the selection, the sheet, the sidecars and the undo stack. A run
 * hands a FindModel to FindCommands and waits for the last report before anything is compared.
 * Text recognition is swapped for a function that counts its calls and answers from a table, which
 * shows when words are read, cached or read again.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/Project.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QFileInfo>
#include <QUndoStack>

#include <atomic>

namespace {

// A controller showing a sheet of three RAW photos whose sidecars carry captions and
// keywords, in a real grid; the words in the photos come from the test.
class MainControllerFind : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The undo stack is reached without a controller object, so steps left by an earlier test
        // would still be counted here.
        MainController::undo().clear();
        Beep::setListener([this] { ++beeps; });
        // The sidecars have to exist before open() builds the library that the controller shows.
        photo("IMG_1", {.description = "Beach walk", .keywords = {"beach", "Sunset"}});
        photo("IMG_2", {.description = "First dance"});
        photo("IMG_3", {.description = "Cake on the beach"});
        grid.resize(800, 600);
        controller.setGrid(&grid);
        controller.setLibrary(open());
        grid.reloadData();
        // Stands in for text recognition: the call is counted first, so a read that yields nothing
        // counts as well.
        controller.findCommands().readPhotoWords = [this](const QString &path) {
            ++wordReads;
            return wordsIn(path);
        };
    }
    void TearDown() override
    {
        Project::forgetLookups();
        // The listener holds a pointer to this fixture, so it must be gone before the fixture is.
        Beep::setListener({});
        Defaults::standard().remove(FindModel::switchViewKey);
        MainController::undo().clear();
        LibraryTest::TearDown();
    }

    void photo(const QString &stem, const Fixtures::XmpFields &fields)
    {
        touch(stem + ".NEF", "raw");
        Fixtures::writeSidecar(folder(), stem + ".xmp", fields);
    }

    // Runs the panel's query and waits for its last report.
    QString run(FindModel &model, bool replace)
    {
        // Sends the run straight to the controller's FindCommands, since a model made by a test
        // belongs to no panel.
        model.run = [this](FindModel &panel, bool asReplace) { controller.findCommands().runFind(panel, asReplace); };
        model.start(replace);
        EXPECT_TRUE(model.isBusy());
        EXPECT_TRUE(Wait::until([&] {
            // Being idle is not enough to stop waiting: a line that starts with one of these words
            // is progress, not the outcome.
            return !model.isBusy() && !model.result().startsWith("Searching") && !model.result().startsWith("Replacing");
        }));
        return model.result();
    }

    // The values the sidecar of `stem` holds now.
    IPTC::Values stored(const QString &stem) const
    {
        const Library &library = *controller.library();
        // Writes may still be pending when a replace reports, and reading before they end could
        // give the old values.
        controller.library()->waitForWrites();
        return IPTC::read(library.photos().at(indexOf(library, stem + ".NEF")));
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const int index : controller.sheetTargets().selectedPhotos())
            names.append(controller.library()->photos().at(index).url().section('/', -1));
        return names;
    }

    // What text recognition finds in each photo: "Welcome" unless the test says otherwise.
    std::optional<QStringList> wordsIn(const QString &path) const
    {
        const QString name = QFileInfo(path).fileName();
        // There are three answers: a photo missing from the table has "Welcome", an empty list
        // means it was read and holds no text, and nullopt means it could not be read.
        return found.contains(name) ? found.value(name) : std::optional<QStringList>(QStringList{"Welcome"});
    }

    // Every status line the panel shows during a run.
    QStringList reports(FindModel &model, bool replace)
    {
        QStringList lines;
        QString last = model.result();
        const QMetaObject::Connection following = QObject::connect(&model, &FindModel::changed, [&] {
            // The model may signal a change that leaves the line as it was, so a line is kept when
            // it differs from the one before. The line present at the start is not recorded.
            if (model.result() != last)
                lines.append(last = model.result());
        });
        run(model, replace);
        // The lambda refers to locals of this method while the model lives on, so the connection
        // has to end before returning.
        QObject::disconnect(following);
        return lines;
    }

    // Declared before the controller, which holds a pointer to it, so that the grid is destroyed
    // after the controller.
    GridView grid;
    MainController controller;
    QHash<QString, std::optional<QStringList>> found; // set between runs only
    // Atomic, so the count stays right even if reads run on several threads at once.
    std::atomic<int> wordReads = 0;
    int beeps = 0;
};

} // namespace

TEST_F(MainControllerFind, AFilenameFindReadsNoWordsAndSelectsTheMatchWithoutNarrowingTheSheet)
{
    FindModel model(false);
    model.setQuery(FindQuery{.text = "IMG_2", .fields = {FindQuery::filename}});
    model.setSwitchToSelected(false);
    EXPECT_EQ(run(model, false), "1 match.");
    EXPECT_EQ(wordReads, 0);
    EXPECT_EQ(selectedNames(), QStringList{"IMG_2.NEF"});
    EXPECT_EQ(shownNames(*controller.library()).size(), 3);
}

TEST_F(MainControllerFind, AFindEverywhereReadsTheWordsOnceAndTheCacheSparesTheNextFind)
{
    found.insert("IMG_2.NEF", QStringList{}); // read, no text in it
    found.insert("IMG_3.NEF", std::nullopt);  // no preview could be made
    FindModel model(false);
    // An empty set of fields searches everywhere, the words in the photos included.
    model.setQuery(FindQuery{.text = "welcome", .fields = {}});
    model.setSwitchToSelected(false);
    EXPECT_EQ(reports(model, false),
              (QStringList{"Searching 3 photos…", "Reading the words in 3 photos (only the first time)…", "1 match."}));
    // All three photos are read. IMG_1 has the default "Welcome" and matches, IMG_2 has no text,
    // and IMG_3 gives no answer.
    EXPECT_EQ(wordReads, 3);

    EXPECT_EQ(reports(model, false),
              (QStringList{"Searching 3 photos…", "Reading the words in 1 photo (only the first time)…", "1 match."}))
        << "only the photo without a preview is read again";
    // The empty list of IMG_2 was cached as an answer, but the nullopt of IMG_3 was not, so one
    // more read makes four.
    EXPECT_EQ(wordReads, 4);

    found.insert("IMG_3.NEF", QStringList{"Welcome"});
    touch("IMG_1.NEF", "a longer raw"); // changed since its words were read
    EXPECT_EQ(run(model, false), "2 matches.");
    // IMG_3 is still without cached words and IMG_1 has a changed file, so both are read: 4 + 2 =
    // 6. Both now hold "Welcome", which gives the two matches.
    EXPECT_EQ(wordReads, 6);

    EXPECT_EQ(reports(model, false), (QStringList{"Searching 3 photos…", "2 matches."})) << "nothing left to read";
    EXPECT_EQ(wordReads, 6);
}

TEST_F(MainControllerFind, ReadingManyPhotosReportsEveryTwentyFifth)
{
    // Numbers 4 to 50 add 47 photos to the three from SetUp, which makes 50 and so two progress
    // lines, at 25 and at 50.
    for (int number = 4; number <= 50; ++number)
        touch(QStringLiteral("IMG_%1.NEF").arg(number), "raw");
    controller.setLibrary(open());
    FindModel model(false);
    model.setQuery(FindQuery{.text = "nothing like it", .fields = {FindQuery::wordsInPhotos}});
    EXPECT_EQ(reports(model, false),
              (QStringList{"Searching 50 photos…", "Reading the words in 50 photos (only the first time)…",
                           "Reading the words in photos: 25 of 50…", "Reading the words in photos: 50 of 50…",
                           "No matches."}));
}

TEST_F(MainControllerFind, ProjectPhotosTakeThePeopleScansWordsAndAreNeverRead)
{
    Project project;
    project.name = "Gala";
    project.folder = folder();
    project.save();
    // Drops remembered folder lookups, so that the project just saved is found for these photos.
    Project::forgetLookups();
    FindModel model(false);
    model.setQuery(FindQuery{.text = "welcome", .fields = {}});
    model.setSwitchToSelected(false);
    // The first number counts the matches, the second the photos whose words are not known yet.
    EXPECT_EQ(run(model, false), FindModel::found(0, 3)) << "no scan has read them yet";

    controller.findCommands().projectWords = [](const Project &in, const QString &path) -> std::optional<QStringList> {
        EXPECT_EQ(in.name, "Gala");
        if (path.endsWith("IMG_3.NEF"))
            return std::nullopt;
        return QStringList{"Welcome"};
    };
    // IMG_1 and IMG_2 match through the words handed over here, and IMG_3 stays unread, hence 2
    // and 1.
    EXPECT_EQ(run(model, false), FindModel::found(2, 1));
    EXPECT_EQ(wordReads, 0);
}

TEST_F(MainControllerFind, WithSwitchToSelectedTheSheetShowsOnlyTheMatches)
{
    FindModel model(false);
    model.setQuery(FindQuery{.text = "beach", .fields = {FieldIds::caption}});
    model.setSwitchToSelected(true);
    // Case is ignored by default: "Beach walk" and "Cake on the beach" both match, "First dance"
    // does not.
    EXPECT_EQ(run(model, false), "2 matches.");
    EXPECT_EQ(shownNames(*controller.library()), (QStringList{"IMG_1.NEF", "IMG_3.NEF"}));
    EXPECT_EQ(selectedNames(), (QStringList{"IMG_1.NEF", "IMG_3.NEF"}));
    EXPECT_EQ(beeps, 0);
}

TEST_F(MainControllerFind, AReplaceAcrossFieldsWritesTheSidecarsAsOneUndoStep)
{
    FindModel model(true);
    model.setQuery(FindQuery{.text = "beach", .wholeWords = true, .fields = {}});
    model.setReplacement("shore");
    // IMG_1 changes in both its caption and its keywords but counts as one photo; IMG_3 is the
    // second.
    EXPECT_EQ(run(model, true), "Replaced in 2 photos.");
    EXPECT_EQ(stored("IMG_1").value(FieldIds::caption), "shore walk");
    EXPECT_EQ(stored("IMG_1").value(FieldIds::keywords), "shore, Sunset");
    EXPECT_EQ(stored("IMG_2").value(FieldIds::caption), "First dance");
    EXPECT_EQ(stored("IMG_3").value(FieldIds::caption), "Cake on the shore");
    EXPECT_EQ(wordReads, 0) << "a replace never reads words";

    // A single step has to cover both photos and both fields, so that one undo brings everything
    // back.
    ASSERT_EQ(MainController::undo().count(), 1);
    MainController::undo().undo();
    EXPECT_EQ(stored("IMG_1").value(FieldIds::caption), "Beach walk");
    EXPECT_EQ(stored("IMG_1").value(FieldIds::keywords), "beach, Sunset");
    EXPECT_EQ(stored("IMG_3").value(FieldIds::caption), "Cake on the beach");
}

TEST_F(MainControllerFind, AReplaceThatEmptiesAFieldRemovesIt)
{
    FindModel model(true);
    // No replacement is set, so the match, which is the whole caption, is replaced by nothing. The
    // field must then be absent, not stored as an empty value.
    model.setQuery(FindQuery{.text = "First dance", .fields = {FieldIds::caption}});
    EXPECT_EQ(run(model, true), "Replaced in 1 photo.");
    EXPECT_FALSE(stored("IMG_2").contains(FieldIds::caption));
}

TEST_F(MainControllerFind, APatternThatDoesNotCompileFindsAndReplacesNothing)
{
    const struct
    {
        bool replace;
        QString report;
    } cases[] = {{false, "No matches."}, {true, "Nothing to replace."}};
    for (const auto &each : cases) {
        // Item 1 is IMG_2. It is selected anew for each case so that a run which wrongly cleared
        // or moved the selection would show.
        grid.setSelection({1});
        FindModel model(each.replace);
        // The parenthesis is never closed, so the expression is invalid.
        model.setQuery(FindQuery{.text = "(beach", .regex = true, .fields = {}});
        model.setReplacement("shore");
        model.setSwitchToSelected(true);
        EXPECT_EQ(run(model, each.replace), each.report);
        EXPECT_EQ(selectedNames(), QStringList{"IMG_2.NEF"}) << "the selection stays";
        EXPECT_EQ(shownNames(*controller.library()).size(), 3);
        EXPECT_EQ(stored("IMG_1").value(FieldIds::caption), "Beach walk");
    }
    EXPECT_EQ(MainController::undo().count(), 0);
    // The count runs over both cases: one beep from the find and none from the replace.
    EXPECT_EQ(beeps, 1) << "only the find beeps";
}

TEST_F(MainControllerFind, SelectedOnlyLooksOnlyAtTheSelection)
{
    grid.setSelection({2});
    FindModel model(false);
    model.setQuery(FindQuery{.text = "beach", .fields = {FieldIds::caption}});
    model.setSelectedOnly(true);
    model.setSwitchToSelected(false);
    // The caption of IMG_1 holds the word too, but just item 2, IMG_3, is selected.
    EXPECT_EQ(run(model, false), "1 match.");
    EXPECT_EQ(selectedNames(), QStringList{"IMG_3.NEF"});
}

// A keyword may itself contain a comma, as "Smith, John" does, so a replace has to work on the
// separate items and not on their joined text. "Lee, Ann" must arrive as one keyword, and an empty
// replacement must drop "dunes" without leaving an empty item.
TEST_F(MainControllerFind, AReplaceInAListFieldKeepsEachKeywordWhole)
{
    const struct
    {
        QString replacement;
        QStringList stored;
    } cases[] = {
        {"shore", {"Smith, John", "shore"}},
        {"Lee, Ann", {"Smith, John", "Lee, Ann"}},
        {"", {"Smith, John"}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.replacement.toStdString());
        // Each case rewrites the sidecar, because the case before has already replaced "dunes",
        // and the library is opened again to pick it up.
        photo("IMG_4", {.keywords = {"Smith, John", "dunes"}});
        controller.setLibrary(open());
        FindModel model(true);
        model.setQuery(FindQuery{.text = "dunes", .fields = {FieldIds::keywords}});
        model.setReplacement(each.replacement);
        EXPECT_EQ(run(model, true), "Replaced in 1 photo.");
        controller.library()->waitForWrites();
        const Library &library = *controller.library();
        const Photo &written = library.photos().at(indexOf(library, "IMG_4.NEF"));
        // Compares the separate items, since the joined text could not tell one keyword with a
        // comma from two.
        EXPECT_EQ(IPTC::readItems(IPTC::packet(written).value_or(QString())).value(FieldIds::keywords), each.stored);
    }
}
