/*
 * Checks the model behind the Selects sheet: which photos a rule picks, which picks look alike,
 * which preset and catalogue apply, and when the plan is made anew. Most photos exist only as
 * paths, and the fixture swaps the library's fingerprints and stacking for versions that read a
 * capture second from the file name. Stored settings and the plug-in's report have to be written
 * before the model is constructed. Groups and picks are given as indices into the photos passed
 * in.
 */
#include "Korvelo/Selects/SelectsModel.h"

#include "KorveloCore/Selects/LightroomLink.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/Selects/SelectsKeys.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// No file is needed for these. The path is "/sheet/" and the name, and a test's set of live photos
// has to spell it the same way.
Photo photo(const QString &name, int rating = 0, bool tagged = false, int colorClass = 0)
{
    Photo made(QStringLiteral("/sheet/") + name);
    made.setRating(rating);
    made.setTagged(tagged);
    made.setColorClass(colorClass);
    return made;
}

// Seconds of capture as the entry; a run goes on while the next is at most 10 s later.
QList<QList<int>> bursts(const QList<std::optional<Fingerprints::Entry>> &entries)
{
    QList<QList<int>> runs;
    for (int i = 0; i < entries.size(); ++i) {
        // Each entry has to be present and hold an int, or this throws. The gap is measured from
        // the photo just before and not from the start of the run, so 0, 8 and 16 stay together,
        // while 0, 4 and 20 give {0, 1} and {2}.
        const int at = std::any_cast<int>(*entries[i]);
        if (i > 0 && at - std::any_cast<int>(*entries[i - 1]) <= 10)
            runs.last().append(i);
        else
            runs.append(QList<int>{i});
    }
    return runs;
}

// Entries computed from the name ("t4.JPG": 4 s); the first check waits at its gate while
// `gated` is set, so a later one can overtake it.
class TimedCache : public Fingerprints::FolderCache
{
public:
    // Static because the model gets its caches from the services, where a test can't reach the
    // instance. Both start at zero: `entered` tells the test that a check has arrived, `gate` lets
    // that check go on.
    static inline QSemaphore gate{0};
    static inline QSemaphore entered{0};
    static inline std::atomic<bool> gated = false;

    std::optional<Fingerprints::Entry> entry(const QString &) override
    {
        // exchange() reads and clears the flag in one step, so exactly one caller is held for each
        // time it is set. That caller blocks its thread until the test releases the gate.
        if (gated.exchange(false)) {
            entered.release();
            gate.acquire();
        }
        // Reports nothing as cached, which leaves the value to compute().
        return std::nullopt;
    }
    std::optional<Fingerprints::Entry> compute(const QString &photo) override
    {
        // "/sheet/t20.JPG" is cut to "t20.JPG", then "20.JPG", then "20". A name without a number
        // there gives 0.
        return Fingerprints::Entry(photo.section(u'/', -1).mid(1).section(u'.', 0, 0).toInt());
    }
    void set(const Fingerprints::Entry &, const QString &) override {}
    void save() override {}
};

class SelectsModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Models write corrected or changed settings back, so a test would otherwise start from
        // what the one before it chose.
        for (const QString &key : selectsKeys())
            Defaults::standard().remove(key);
        QDir(LightroomLink::folder()).removeRecursively();
        LibraryServices services = LibraryServices::standIns();
        services.fingerprintCache = [](const QString &) { return std::make_shared<TimedCache>(); };
        services.stacks = bursts;
        LibraryServices::setCurrent(services);
    }
    void TearDown() override
    {
        for (const QString &key : selectsKeys())
            Defaults::standard().remove(key);
        QDir(LightroomLink::folder()).removeRecursively();
        LibraryServices::setCurrent(LibraryServices::standIns());
    }

    static void report(const QString &lines) { TestFiles::put(LightroomLink::folder() + "/settings.txt", lines.toUtf8()); }

    QTemporaryDir temp;
};

TEST_F(SelectsModelTest, TheRuleFallsBackToTheSelectionWhenNothingIsTagged)
{
    // With "Tagged" stored, nothing tagged and something selected, the rule becomes the selection
    // and is stored as such. With no selection to fall back on it stays. An unknown rule is read
    // as tagged but left in the store as it was, and a colour label rule isn't touched by a
    // selection.
    const struct
    {
        const char *name;
        std::optional<QString> stored;
        bool anyTagged;
        QSet<int> selected;
        SelectsRule::Which which;
        std::optional<QString> storedAfter;
    } rows[] = {
        {"tagged, none tagged, three selected", "Tagged", false, {0, 1, 2}, SelectsRule::Which::selected, "Selected"},
        {"tagged, none tagged, none selected", "Tagged", false, {}, SelectsRule::Which::tagged, "Tagged"},
        {"tagged, one tagged", "Tagged", true, {0}, SelectsRule::Which::tagged, "Tagged"},
        {"no rule stored", std::nullopt, false, {}, SelectsRule::Which::tagged, std::nullopt},
        {"no such rule", "Rated", true, {}, SelectsRule::Which::tagged, "Rated"},
        {"colour label", "Colour label", false, {1}, SelectsRule::Which::label, "Colour label"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue(SelectsModel::whichKey, row.stored ? QVariant(*row.stored) : QVariant());
        // Only the first photo ever carries a tag, so row.anyTagged decides alone whether the
        // tagged rule finds something.
        const SelectsModel model({photo("a.JPG", 0, row.anyTagged), photo("b.JPG"), photo("c.JPG")}, row.selected,
                                 std::nullopt, {});
        EXPECT_EQ(model.which(), row.which);
        EXPECT_EQ(Defaults::standard().stringValue(SelectsModel::whichKey), row.storedAfter);
    }
}

TEST_F(SelectsModelTest, StarsAndClassBelowOneReadAsOne)
{
    Defaults::standard().setValue(SelectsModel::whichKey, QStringLiteral("Rated at least"));
    // A stored 0 is raised to 1. Without that, b with its rating of 0 would be picked as well; c,
    // at -1, is out either way.
    Defaults::standard().setValue(SelectsModel::starsKey, qint64(0));
    SelectsModel model({photo("a.JPG", 1), photo("b.JPG", 0), photo("c.JPG", -1, false, 1)}, {}, std::nullopt, {});
    EXPECT_EQ(model.minStars(), 1);
    EXPECT_EQ(model.colorClass(), 1);
    EXPECT_EQ(model.pickedIndices(), QList<int>{0});
    model.setWhich(SelectsRule::Which::label);
    EXPECT_EQ(model.pickedIndices(), QList<int>{2});
    // By now both the new rule and the raised number of stars have been written back.
    EXPECT_EQ(Defaults::standard().stringValue(SelectsModel::whichKey), "Colour label");
    EXPECT_EQ(Defaults::standard().integerValue(SelectsModel::starsKey), 1);
}

TEST_F(SelectsModelTest, LivePhotosGoAlongOnceAndTheLeftOutStayListed)
{
    SelectsModel model({photo("a.JPG", 0, true), photo("b.JPG"), photo("c.JPG"), photo("d.JPG", 0, true)}, {},
                       std::nullopt, {"/sheet/a.JPG", "/sheet/c.JPG"});
    // Photo 0 is both tagged and live but comes once, and 2 comes in only for being live.
    EXPECT_EQ(model.pickedIndices(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(model.liveNotPicked(), QList<int>{2});
    model.setIncludeLive(false);
    EXPECT_EQ(model.pickedIndices(), (QList<int>{0, 3}));
    EXPECT_EQ(model.picked().size(), 2);
    // Lists the live photos the rule itself doesn't pick, so it stays the same whether or not they
    // are included.
    EXPECT_EQ(model.liveNotPicked(), QList<int>{2});
}

TEST_F(SelectsModelTest, WithTheSheetsStacksPicksOfOneStackAreFoundAtOnce)
{
    SelectsModel model({photo("a.JPG", 0, true), photo("b.JPG"), photo("c.JPG", 0, true), photo("d.JPG"),
                        photo("e.JPG", 0, true), photo("f.JPG", 0, true)},
                       {}, std::nullopt, {});
    // The picks are 0, 2, 4 and 5. The first stack holds two of them, giving {0, 2}; the others
    // hold one each, and a single pick makes no group. With stacks given, the answer is there when
    // the call returns.
    model.checkSimilar({QList<QList<int>>{{0, 1, 2}, {3, 4}, {5}}, temp.path(), {}});
    EXPECT_TRUE(model.similarChecked());
    EXPECT_EQ(model.similar(), (QList<QList<int>>{{0, 2}}));
}

// Without stacks, the picks are taken in capture order: 10:00:00 and 10:00:04 are one
// burst, 10:00:20 is 16 seconds after the second.
TEST_F(SelectsModelTest, WithoutStacksBurstsAreFoundBehindTheWindow)
{
    const QDateTime ten(QDate(2026, 6, 14), QTime(10, 0), Qt::UTC);
    SelectsModel model({photo("t20.JPG", 0, true), photo("t0.JPG", 0, true), photo("t4.JPG", 0, true)}, {},
                       std::nullopt, {});
    // The times belong to the photos by position. In capture order the photos are 1, 2, 0 with
    // seconds 0, 4 and 20, so the first two make a run, reported under their own indices 1 and 2.
    // Photo 0 is alone and left out.
    model.checkSimilar({std::nullopt, temp.path(), {ten.addSecs(20), ten, ten.addSecs(4)}});
    EXPECT_FALSE(model.similarChecked());
    ASSERT_TRUE(Wait::until([&] { return model.similarChecked(); }));
    EXPECT_EQ(model.similar(), (QList<QList<int>>{{1, 2}}));
}

TEST_F(SelectsModelTest, AChangeOfRuleDropsTheCheckUnderWay)
{
    SelectsModel model({photo("t0.JPG", 3, true), photo("t4.JPG", 3, true), photo("t8.JPG", 1, false)}, {}, std::nullopt,
                       {});
    // Has to be set before the check starts, or it would run through without stopping.
    TimedCache::gated = true;
    model.checkSimilar({std::nullopt, temp.path(), {}});
    // The first check is under way, held at its first photo.
    ASSERT_TRUE(TimedCache::entered.tryAcquire(1, 60000));
    // The tagged rule picked photos 0 and 1; one star or more picks all three. The change starts a
    // new check without another call, and since the flag is already cleared, that one isn't held.
    model.setWhich(SelectsRule::Which::stars);
    model.setMinStars(1);
    ASSERT_TRUE(Wait::until([&] { return model.similarChecked(); }));
    // Seconds 0, 4 and 8 are one run. The first check is still held at this point, so this is the
    // later one's answer.
    EXPECT_EQ(model.similar(), (QList<QList<int>>{{0, 1, 2}}));
    // Lets the old check finish, waits for its thread and delivers what it may have posted. Only
    // then does the same comparison show that its outdated groups were dropped.
    TimedCache::gate.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(model.similar(), (QList<QList<int>>{{0, 1, 2}}));
}

TEST_F(SelectsModelTest, ARememberedPresetThePluginNoLongerListsIsCleared)
{
    // The remembered preset is cleared, in the store too, only when the plug-in lists others
    // without it. A report that lists none says nothing about it, so the preset stays.
    const struct
    {
        const char *name;
        QString report;
        QString preset;
    } rows[] = {
        {"another preset listed", "developPreset=Warm\n", ""},
        {"no presets listed", "", "Old"},
        {"still listed", "developPreset=Old\n", "Old"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Defaults::standard().setValue(SelectsModel::presetKey, QStringLiteral("Old"));
        report(row.report);
        const SelectsModel model({photo("a.JPG")}, {}, std::nullopt, {});
        EXPECT_EQ(model.preset(), row.preset);
        EXPECT_EQ(Defaults::standard().stringValue(SelectsModel::presetKey), row.preset);
    }
}

TEST_F(SelectsModelTest, TheCatalogueIsTheProjectsThenThePluginsLinkedOne)
{
    Project project;
    project.folder = temp.filePath("Gala");
    const QString own = temp.filePath("Gala.lrcat");
    const QString linked = temp.filePath("Linked.lrcat");
    // The plug-in names its catalogue together with the project folder it is linked to, written in
    // the standardised form of the path.
    report("catalog=" + linked + "\nlinked=" + Project::standardised(project.folder) + "\n");

    project.lightroomCatalog = own;
    // The project's own catalogue isn't on disk yet, so the linked one is taken, even though no
    // file was made for it either. Once the project's own file exists it comes first, and without
    // a project there is no catalogue at all.
    EXPECT_EQ(SelectsModel({photo("a.JPG")}, {}, project, {}).catalog(), linked) << "a catalogue file that's gone";
    TestFiles::put(own, "catalogue");
    EXPECT_EQ(SelectsModel({photo("a.JPG")}, {}, project, {}).catalog(), own);
    EXPECT_EQ(SelectsModel({photo("a.JPG")}, {}, std::nullopt, {}).catalog(), std::nullopt);
}

// The plan reads the Selects folders: it is made once for the picks and again only when
// they change.
TEST_F(SelectsModelTest, ThePlanIsMadeOncePerChangeOfThePicks)
{
    // Real files this time, because the plan looks into the folders on disk.
    TestFiles::put(temp.filePath("Card/a.JPG"), "a");
    TestFiles::put(temp.filePath("Card/b.JPG"), "b");
    Photo a(temp.filePath("Card/a.JPG"));
    a.setTagged(true);
    SelectsModel model({a, Photo(temp.filePath("Card/b.JPG"))}, {1}, std::nullopt, {});
    EXPECT_EQ(model.overview().plan.size(), 1);
    // The copy appears behind the model's back, so the plan made by the first overview() still
    // says it isn't there.
    TestFiles::put(temp.filePath("Selects/a.JPG"), "a");
    EXPECT_FALSE(model.overview().plan.first().already) << "read again at a redraw";
    // Going to the selection picks b, and going back picks a again. The picks end up as they
    // began, but the change has dropped the old plan, so the next overview() reads the folder and
    // finds the copy.
    model.setWhich(SelectsRule::Which::selected);
    model.setWhich(SelectsRule::Which::tagged);
    EXPECT_TRUE(model.overview().plan.first().already);
}

} // namespace
