/*
 * Checks how a project is turned into JSON and back, and how it is found, loaded and saved on
 * disk. The coding tests work on bytes in memory: seven required keys, optionally followed by
 * extra ones, are either read as a whole or refused. The file tests put project files and link
 * files into temporary folders; a link holds the path of the home folder, where the project file
 * is. Lookups by photo path are remembered until a save is attempted, so the order of steps
 * matters in the cache test.
 */
#include "KorveloCore/Projects/Project.h"

#include "Korvelo/MainWindow/ReferencePhoto.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These are the seven keys a project file can't do without, in the order toJson writes them. The
// braces are left to object(), so that more keys can follow.
const QByteArray required = R"("name":"Gala","firstDay":0,"days":2,"dayFolders":true,)"
                            R"("ingested":false,"culled":true,"delivered":false)";

// Takes extra as bare key and value text. The comma is added only when there is something to
// follow it, because a trailing comma would make the JSON invalid and every row would be refused
// for the wrong reason.
QByteArray object(const QByteArray &extra = {})
{
    return '{' + required + (extra.isEmpty() ? QByteArray() : ',' + extra) + '}';
}

// Dates in the JSON are seconds counted from this moment: 0 is the start of 2001 in UTC and 1.5 is
// 1500 ms later.
QDateTime reference()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

// The name becomes part of the generated test name, so it must be unique and hold no spaces or
// punctuation; GoogleTest rejects such names.
struct ReadRow
{
    const char *name;
    QByteArray json;
    bool reads;
};

class ProjectReading : public testing::TestWithParam<ReadRow>
{
};

TEST_P(ProjectReading, readsOrRefusesTheWholeFile)
{
    EXPECT_EQ(Project::fromJson(GetParam().json).has_value(), GetParam().reads) << GetParam().json.constData();
}

// The id is in lower case and the days key is absent, which is allowed. The second key is empty
// but present, because a shoot without it is refused.
const QByteArray shootJson = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","date":1.5,"clients":"A & B",)"
                             R"("kind":"Wedding","second":""})";

// Null counts as absent for an optional key but refuses the file for a required one such as name.
// Unknown keys are ignored. A wrong value deep inside a list, a shoot or the folder plan refuses
// the whole project; the bad element is not just dropped.
INSTANTIATE_TEST_SUITE_P(Table, ProjectReading,
    testing::Values(ReadRow{"sevenKeys", object(), true},
        ReadRow{"missingCulled", R"({"name":"Gala","firstDay":0,"days":2,"dayFolders":true,"ingested":false,"delivered":false})", false},
        ReadRow{"nullOptionals", object(R"("backupPath":null,"shoots":null,"folderPlan":null)"), true},
        ReadRow{"unknownKeys", object(R"("colour":"red","more":{"a":[1]})"), true},
        ReadRow{"daysAsText", R"({"name":"Gala","firstDay":0,"days":"2","dayFolders":true,"ingested":false,"culled":true,"delivered":false})", false},
        ReadRow{"daysWithFraction", R"({"name":"Gala","firstDay":0,"days":2.5,"dayFolders":true,"ingested":false,"culled":true,"delivered":false})", false},
        ReadRow{"nameNull", R"({"name":null,"firstDay":0,"days":2,"dayFolders":true,"ingested":false,"culled":true,"delivered":false})", false},
        ReadRow{"optionalOfWrongType", object(R"("backupPath":7)"), false},
        ReadRow{"listWithNumber", object(R"("locations":["/a",3])"), false},
        ReadRow{"shootWithoutDays", object(R"("shoots":[)" + shootJson + "]"), true},
        ReadRow{"shootWithoutSecond", object(R"("shoots":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","date":1,"clients":"","kind":"Other"}])"), false},
        ReadRow{"shootWithBadId", object(R"("shoots":[{"id":"nope","date":1,"clients":"","kind":"Other","second":""}])"), false},
        ReadRow{"badFolderPlan", object(R"("folderPlan":{"steps":[{"id":"x"}]})"), false},
        ReadRow{"array", "[1,2]", false}, ReadRow{"invalidJson", "{\"name\":", false}, ReadRow{"empty", "", false}),
    [](const testing::TestParamInfo<ReadRow> &info) { return std::string(info.param.name); });

TEST(ProjectCoding, sevenKeysReadAsAProjectWithoutOptionals)
{
    const std::optional<Project> project = Project::fromJson(object(R"("backupPath":null,"zzz":1)"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, "Gala");
    EXPECT_EQ(project->firstDay, reference()); // 2001, not 1970
    EXPECT_EQ(project->days, 2);
    EXPECT_TRUE(project->culled);
    EXPECT_FALSE(project->backupPath);
    EXPECT_FALSE(project->shoots);
    // The JSON doesn't say where the project lies. load() sets the folder from the path it was
    // given; without that it stays at the root.
    EXPECT_EQ(project->folder, "/");
    EXPECT_FALSE(project->home);
    // The null backupPath and the unknown zzz both vanish on writing, which leaves exactly the
    // seven required keys, byte for byte.
    EXPECT_EQ(project->toJson(), object());
}

TEST(ProjectCoding, lowerCaseUuidsReadAndWriteUpperCase)
{
    const std::optional<Project> project = Project::fromJson(object(R"("shoots":[)" + shootJson + "]"));
    ASSERT_TRUE(project && project->shoots && project->shoots->size() == 1);
    EXPECT_EQ(project->shoots->first().id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_FALSE(project->shoots->first().days);
    EXPECT_EQ(project->shoots->first().date, reference().addMSecs(1500));
    // QUuid writes lower case by itself, so toJson has to convert the id. The missing days is left
    // out again, not written as null.
    EXPECT_TRUE(project->toJson().contains(R"("shoots":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","date":1.5,)"
                                           R"("clients":"A & B","kind":"Wedding","second":""}])"));
}

// Fills every optional field that is stored, so that all the keys are written. The first day
// carries 123 ms, which must survive being stored as a fraction of a second. The folder is not set
// here: a test that saves has to choose one first.
Project everyField()
{
    Project project;
    project.name = QStringLiteral("Summer / Gala");
    project.firstDay = reference().addMSecs(770000000123);
    project.days = 3;
    project.dayFolders = true;
    project.backupPath = QStringLiteral("/backup/Gala");
    project.delivered = true;
    project.photographerFirst = false;
    project.deliveryCollections = QStringList{QStringLiteral("Day 1"), QStringLiteral("Ceremony")};
    project.rawsAndFinals = true;
    project.video = false;
    project.sortingFolders = QStringList{QStringLiteral("A-roll")};
    project.wedding = true;
    project.shoots = QList<Project::Shoot>{{QUuid::createUuid(), reference().addSecs(-86400), QStringLiteral("Ann"),
        QStringLiteral("Wedding"), QStringLiteral("Bo"), 2}};
    project.copyTo = QStringLiteral("/drive2/Gala");
    project.locations = QStringList{QStringLiteral("/drive2/Gala")};
    project.lightroomCatalog = QStringLiteral("/cat.lrcat");
    FolderPlan plan;
    plan.parent = QStringLiteral("RAW");
    project.folderPlan = plan;
    return project;
}

TEST(ProjectCoding, keysFollowTheFieldOrder)
{
    const QByteArray json = everyField().toJson();
    qsizetype at = 0;
    for (const char *key : {"name", "firstDay", "days", "dayFolders", "backupPath", "ingested", "culled", "delivered",
             "photographerFirst", "deliveryCollections", "rawsAndFinals", "video", "sortingFolders", "wedding", "shoots",
             "copyTo", "locations", "lightroomCatalog", "folderPlan"}) {
        // The search starts at the previous hit, so a key written too early is not found again:
        // indexOf gives -1 and the assertion fails. The quotes and the colon keep a value from
        // passing for a key.
        const qsizetype found = json.indexOf(QByteArray("\"") + key + "\":", at);
        ASSERT_GE(found, at) << key;
        at = found;
    }
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains("null"));
}

TEST(ProjectFile, saveWritesTheCodedFormAndReadsBackEqual)
{
    QTemporaryDir home;
    Project project = everyField();
    project.folder = home.path();
    project.save();
    EXPECT_EQ(TestFiles::contents(home.filePath(Project::fileName)), project.toJson());
    EXPECT_EQ(Project::load(home.path()), project);
}

TEST(ProjectFile, linkLeadsToTheHomeAndSavingWritesThere)
{
    QTemporaryDir home, drive;
    Project project = everyField();
    project.folder = home.path();
    project.save();
    // The newline and spaces after the path are ignored on reading, and saving must leave them as
    // they are, since it doesn't touch the link.
    TestFiles::put(drive.filePath(Project::linkName), home.path().toUtf8() + "\n  ");
    std::optional<Project> linked = Project::load(drive.path());
    ASSERT_TRUE(linked);
    // The folder stays the one that was asked for, while home says where the project file is.
    // Saving goes to home; otherwise the drive would gain a second project file that wins over its
    // link.
    EXPECT_EQ(linked->folder, drive.path());
    EXPECT_EQ(linked->home, home.path());
    linked->name = QStringLiteral("Renamed");
    linked->save();
    EXPECT_EQ(Project::load(home.path())->name, "Renamed");
    EXPECT_FALSE(QFile::exists(drive.filePath(Project::fileName)));
    EXPECT_EQ(TestFiles::contents(drive.filePath(Project::linkName)), home.path().toUtf8() + "\n  ");
}

TEST(ProjectFile, projectFileWinsOverALinkInTheSameFolder)
{
    QTemporaryDir home, other;
    TestFiles::put(home.filePath(Project::fileName), object());
    // Only this project has a backupPath, so finding none below proves that the link was not
    // followed.
    TestFiles::put(other.filePath(Project::fileName), object(R"("backupPath":"/b")"));
    TestFiles::put(home.filePath(Project::linkName), other.path().toUtf8());
    const std::optional<Project> project = Project::load(home.path());
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->home);
    EXPECT_FALSE(project->backupPath);
}

TEST(ProjectFile, aFileMissingAKeyIsTriedAsALink)
{
    QTemporaryDir home, location;
    TestFiles::put(home.filePath(Project::fileName), object());
    // This is valid JSON but lacks six required keys, so it doesn't count as a project file and
    // the link beside it gets its turn.
    TestFiles::put(location.filePath(Project::fileName), "{\"name\":\"x\"}");
    TestFiles::put(location.filePath(Project::linkName), home.path().toUtf8());
    const std::optional<Project> project = Project::load(location.path());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->home, home.path());
}

TEST(ProjectFile, badLinksAndFilesGiveNoProject)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    TestFiles::put(root.filePath("home/" + Project::fileName), object());
    // The folder chain holds only another link. Following one link must end at a project file, so
    // a link to chain gives nothing even though home could be reached through further steps.
    TestFiles::put(root.filePath("chain/" + Project::linkName), root.filePath("other").toUtf8());
    TestFiles::put(root.filePath("other/" + Project::linkName), root.filePath("home").toUtf8());
    const QString home = root.filePath("home");
    // The notUtf8 and huge rows begin with the real home path, so the bad bytes and the size must
    // be what refuses them. The padding in huge is spaces, which would otherwise be trimmed away
    // and leave a good link.
    const struct
    {
        const char *name;
        QByteArray link;
    } rows[] = {
        {"relative", "home"},
        {"ownFolder", root.filePath("self").toUtf8()},
        {"ownFolderWithDots", root.filePath("self/./x/..").toUtf8()},
        {"anotherLink", root.filePath("chain").toUtf8()},
        {"missingFolder", root.filePath("gone").toUtf8()},
        {"notUtf8", home.toUtf8() + "\xff\xfe"},
        {"huge", home.toUtf8() + QByteArray(5 * 1024 * 1024, ' ')},
        {"empty", ""},
    };
    for (const auto &row : rows) {
        QDir(root.filePath("self")).removeRecursively();
        TestFiles::put(root.filePath("self/" + Project::linkName), row.link);
        EXPECT_FALSE(Project::load(root.filePath("self"))) << row.name;
        // A refused link must not lead load() to write anything. Hidden files are listed too, so
        // that a stray one would show.
        EXPECT_EQ(QDir(root.filePath("self")).entryList(QDir::Files | QDir::Hidden), QStringList{Project::linkName}) << row.name;
    }
    // Both files below hold all seven keys. The first is refused for its size of 5 MiB, the second
    // because the byte E9 followed by a quote is not valid UTF-8.
    TestFiles::put(root.filePath("big/" + Project::fileName), object(R"("x":")" + QByteArray(5 * 1024 * 1024, 'a') + '"'));
    EXPECT_FALSE(Project::load(root.filePath("big")));
    TestFiles::put(root.filePath("latin/" + Project::fileName), object(R"("x":"caf)" + QByteArray("\xe9") + '"'));
    EXPECT_FALSE(Project::load(root.filePath("latin")));
}

TEST(ProjectFile, aFailedSaveThrowsAndStillEmptiesTheLookupCache)
{
    QTemporaryDir root;
    TestFiles::put(root.filePath("home/" + Project::fileName), object());
    const QString photo = root.filePath("home/a.jpg");
    ASSERT_TRUE(Project::containing(photo));
    QFile::remove(root.filePath("home/" + Project::fileName));
    ASSERT_TRUE(Project::containing(photo)); // from the cache
    Project missing = everyField();
    // save() doesn't create missing folders, so writing here fails.
    missing.folder = root.filePath("nowhere/at/all");
    EXPECT_THROW(missing.save(), Project::Failure);
    // Had the failed save kept the remembered answer, the deleted project would still be found
    // here.
    EXPECT_FALSE(Project::containing(photo));
}

} // namespace
