/*
 * Pins how the ingest options pass between the stored defaults and a model. Building a model, or
 * calling reload(), takes the stored values in; a setter writes its key back and may start a new
 * plan. Values and the environment variable are therefore set before the model under test is
 * built, unless reload() is what is being tested. Two readings tell the kinds of replan apart:
 * planGeneration() rises when a replan starts, and isReplanPending() is true while one waits out
 * its pause. The wide checks are tables, with one test body run for each row.
 */
#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include "Platform/Desktop/Notifications.h"

#include <functional>

namespace {

using Model = IngestModel;

TEST_F(IngestModelFixture, emptySettingsGiveTheDefaults)
{
    Model model;
    EXPECT_EQ(model.options().renameTemplate(), "{original}");
    EXPECT_EQ(model.options().pmFolderSequence(), "01");
    EXPECT_TRUE(model.options().pmMergeDisks());
    EXPECT_TRUE(model.options().incremental());
    EXPECT_TRUE(model.options().prepareStacks());
    EXPECT_TRUE(model.options().openCopiedWhenDone());
    // The enumerations have defaults of their own, and the fallback rows of StoredValues below
    // expect the same ones. A changed default has to be changed in both places.
    EXPECT_EQ(model.options().pmContactSheets(), Model::ContactSheets::after);
    EXPECT_EQ(model.options().pmLockFilter(), Model::LockFilter::both);
    EXPECT_EQ(model.options().pmStructure(), Model::SourceStructure::ignore);
    EXPECT_EQ(model.options().pmCopyInto(), Model::CopyInto::direct);
    EXPECT_EQ(model.options().layout(), Model::Layout::job);
    EXPECT_EQ(model.options().filter(), Model::Filter::all);
    EXPECT_EQ(model.options().projectRenameTemplate(), "{job_}_{original}");
    EXPECT_FALSE(model.options().pmSecondary());
    EXPECT_TRUE(model.options().primary().isEmpty());
    EXPECT_EQ(model.options().templateSource(), Model::TemplateSource::local);
    // The key reads as its default text although this test has stored nothing, so code that reads
    // the key directly agrees with the getter above.
    EXPECT_EQ(Defaults::standard().stringValue("ingestTemplateSource"), "Use Local Template");
    // With no source added and no primary folder, there are no settings to publish yet.
    EXPECT_FALSE(model.settings());
}

// One stored value and what a model built on top of it must make of it.
struct StoredValue
{
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as GoogleTest demands.
    const char *name;
    const char *key;
    // The type counts as much as the value: several rows store the right idea in the wrong type,
    // such as "3" for a rating.
    QVariant stored;
    // A predicate rather than an expected value, because the options checked have different types:
    // bool, int, string and enumerations.
    std::function<bool(const Model &)> holds;
};

class StoredValues : public IngestModelFixture, public testing::WithParamInterface<StoredValue>
{
};

TEST_P(StoredValues, readAsTheTableSays)
{
    // Must come before the model is built. A value stored later would reach the options through
    // reload(), which is another path.
    Defaults::standard().setValue(GetParam().key, GetParam().stored);
    Model model;
    EXPECT_TRUE(GetParam().holds(model));
}

// A value of the wrong type or an unknown text falls back to the default instead of being
// converted: "no" leaves merging on, the number 0 leaves incremental on, and the text "3" gives
// the rating 0. Texts are matched by case, so "raw only" gives Filter::all. A relative primary
// folder counts as none. A number of the right type is kept even when negative: -2 stays -2. Two
// rows derive a value: a backup alone switches the secondary on, and the old numeric sequence 7 is
// read as the text "07".
INSTANTIATE_TEST_SUITE_P(
    IngestModel, StoredValues,
    testing::Values(
        StoredValue{"mergeAsText", "ingestPMMerge", "no", [](const Model &m) { return m.options().pmMergeDisks(); }},
        StoredValue{"incrementalAsNumber", "ingestIncremental", qint64(0), [](const Model &m) { return m.options().incremental(); }},
        StoredValue{"stacksAsList", "ingestPrepareStacks", QVariantList{false},
                    [](const Model &m) { return m.options().prepareStacks(); }},
        StoredValue{"unknownLayout", "ingestLayout", "Somewhere", [](const Model &m) { return m.options().layout() == Model::Layout::job; }},
        StoredValue{"filterInAnotherCase", "ingestFilter", "raw only",
                    [](const Model &m) { return m.options().filter() == Model::Filter::all; }},
        StoredValue{"templateAsNumber", "ingestTemplate", qint64(4), [](const Model &m) { return m.options().renameTemplate() == "{original}"; }},
        StoredValue{"primaryAsNumber", "ingestPrimary", qint64(4), [](const Model &m) { return m.options().primary().isEmpty(); }},
        StoredValue{"relativePrimary", "ingestPrimary", "Pictures", [](const Model &m) { return m.options().primary().isEmpty(); }},
        StoredValue{"negativeRatingKept", "ingestPMMinRating", qint64(-2), [](const Model &m) { return m.options().pmMinRating() == -2; }},
        StoredValue{"ratingAsText", "ingestPMMinRating", "3", [](const Model &m) { return m.options().pmMinRating() == 0; }},
        StoredValue{"lockRawValue", "ingestPMLock", IngestSettings::toString(IngestSettings::LockFilter::locked),
                    [](const Model &m) { return m.options().pmLockFilter() == Model::LockFilter::locked; }},
        StoredValue{"sheetsUnknown", "ingestPMSheets", "Sometimes",
                    [](const Model &m) { return m.options().pmContactSheets() == Model::ContactSheets::after; }},
        StoredValue{"templateSourceGlobal", "ingestTemplateSource", "Use Global Template",
                    [](const Model &m) { return m.options().templateSource() == Model::TemplateSource::global; }},
        StoredValue{"templateSourceUnknown", "ingestTemplateSource", "Use Some Template",
                    [](const Model &m) { return m.options().templateSource() == Model::TemplateSource::local; }},
        StoredValue{"secondaryFollowsBackup", "ingestBackup", "/srv/backup", [](const Model &m) { return m.options().pmSecondary(); }},
        StoredValue{"oldSequenceMigrated", "ingestPMFolderSeq", qint64(7),
                    [](const Model &m) { return m.options().pmFolderSequence() == "07"; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestModelFixture, aStoredSecondaryOffWinsOverABackup)
{
    Defaults::standard().setValue("ingestBackup", "/srv/backup");
    // A backup alone would switch the secondary on, as the row secondaryFollowsBackup shows. A
    // stored false has to win over that, and the backup path must survive it, so that switching
    // the secondary on again finds the folder.
    Defaults::standard().setValue("ingestPMSecondary", false);
    Model model;
    EXPECT_FALSE(model.options().pmSecondary());
    EXPECT_EQ(model.options().backup(), "/srv/backup");
}

// What a change does to the plan: replan raises the generation before the setter returns,
// replanSoon leaves it pending for a pause first, and nothing touches neither.
enum class Then { replan, replanSoon, nothing };

// One option change, the key and value it must leave in the defaults, and its effect on the plan.
struct OptionChange
{
    const char *name;
    std::function<void(Model &)> change;
    const char *key;
    // An invalid QVariant means that the key holds no value, as after the primary folder is set to
    // an empty text.
    QVariant stored;
    Then then;
};

class OptionChanges : public IngestModelFixture, public testing::WithParamInterface<OptionChange>
{
};

// Each option is stored the moment it changes, then replans at once, after a pause, or
// not at all.
TEST_P(OptionChanges, storeTheirKeyThenReplanAsTheTableSays)
{
    Model model;
    // A replan left pending from building the model would raise the generation after `before` is
    // read, and be taken for the work of the option.
    Wait::until([&] { return !model.isReplanPending(); });
    const quint64 before = model.planGeneration();
    GetParam().change(model);
    // Read right after the setter, with no event loop in between, so a write put off until later
    // would fail here.
    EXPECT_EQ(Defaults::standard().value(GetParam().key), GetParam().stored);
    switch (GetParam().then) {
    case Then::replan:
        // Exactly one more: a setter that replanned twice would fail as well. Nothing may stay
        // pending, or the same change would be planned again after the pause.
        EXPECT_EQ(model.planGeneration(), before + 1);
        EXPECT_FALSE(model.isReplanPending());
        break;
    case Then::replanSoon:
        // The generation must still be the old one here. The wait below alone would also pass for
        // an option that replans at once.
        EXPECT_EQ(model.planGeneration(), before);
        EXPECT_TRUE(model.isReplanPending());
        EXPECT_TRUE(Wait::until([&] { return model.planGeneration() == before + 1; }));
        break;
    case Then::nothing:
        // Both checks are needed: an unchanged generation alone would also hold for a replan that
        // is still waiting out its pause.
        EXPECT_EQ(model.planGeneration(), before);
        EXPECT_FALSE(model.isReplanPending());
        break;
    }
}

// Options that bear on which files are copied, or where and under which name, replan; those about
// what happens around or after the copying do not. The folder name and the project rename template
// wait for the pause, while the plain rename template replans at once. Paths are cleaned before
// they are stored: "/srv/photos/" becomes "/srv/photos". The row primaryRemoved sets an empty
// folder where none was set and still expects a replan, so the setter must not skip values that
// are unchanged.
INSTANTIATE_TEST_SUITE_P(
    IngestModel, OptionChanges,
    testing::Values(
        OptionChange{"template", [](Model &m) { m.options().setRenameTemplate("{date}"); }, "ingestTemplate", "{date}", Then::replan},
        OptionChange{"primary", [](Model &m) { m.options().setPrimary("/srv/photos/"); }, "ingestPrimary", "/srv/photos", Then::replan},
        OptionChange{"primaryRemoved", [](Model &m) { m.options().setPrimary(""); }, "ingestPrimary", QVariant(), Then::replan},
        OptionChange{"structure", [](Model &m) { m.options().setPmStructure(Model::SourceStructure::preserve); },
                     "ingestPMStructure", PMFolders::toString(PMFolders::SourceStructure::preserve), Then::replan},
        OptionChange{"folderName", [](Model &m) { m.options().setPmFolderName("{job}"); }, "ingestPMFolderName", "{job}",
                     Then::replanSoon},
        OptionChange{"merge", [](Model &m) { m.options().setPmMergeDisks(false); }, "ingestPMMerge", false, Then::replan},
        OptionChange{"minRating", [](Model &m) { m.options().setPmMinRating(3); }, "ingestPMMinRating", qint64(3), Then::replan},
        OptionChange{"lock", [](Model &m) { m.options().setPmLockFilter(Model::LockFilter::unlocked); }, "ingestPMLock",
                     IngestSettings::toString(IngestSettings::LockFilter::unlocked), Then::replan},
        OptionChange{"sheets", [](Model &m) { m.options().setPmContactSheets(Model::ContactSheets::never); }, "ingestPMSheets",
                     "Never open Contact Sheets", Then::nothing},
        OptionChange{"sheetsBackground", [](Model &m) { m.options().setPmSheetsInBackground(true); },
                     "ingestPMSheetsBackground", true, Then::nothing},
        OptionChange{"auto", [](Model &m) { m.options().setPmAutoIngest(true); }, "ingestPMAuto", true, Then::nothing},
        OptionChange{"applyTemplate", [](Model &m) { m.options().setApplyTemplate(true); }, "ingestApplyTemplate", true,
                     Then::nothing},
        OptionChange{"prepareStacks", [](Model &m) { m.options().setPrepareStacks(false); }, "ingestPrepareStacks", false,
                     Then::nothing},
        OptionChange{"eject", [](Model &m) { m.options().setEjectWhenDone(true); }, "ingestEject", true, Then::nothing},
        OptionChange{"templateSource", [](Model &m) { m.options().setTemplateSource(Model::TemplateSource::global); },
                     "ingestTemplateSource", "Use Global Template", Then::nothing},
        OptionChange{"openWhenDone", [](Model &m) { m.options().setOpenCopiedWhenDone(false); }, "projectOpenWhenDone", false,
                     Then::nothing},
        OptionChange{"clockSync", [](Model &m) { m.options().setClockSync(true); }, "ingestClockSync", true, Then::replan},
        OptionChange{"layout", [](Model &m) { m.options().setLayout(Model::Layout::dated); }, "ingestLayout",
                     IngestSettings::toString(IngestSettings::Layout::dated), Then::replan},
        OptionChange{"filter", [](Model &m) { m.options().setFilter(Model::Filter::jpeg); }, "ingestFilter",
                     IngestSettings::toString(IngestSettings::Filter::jpeg), Then::replan},
        OptionChange{"projectRename", [](Model &m) { m.options().setProjectRename(true); }, "ingestProjectRename", true,
                     Then::replan},
        OptionChange{"projectRenameTemplate", [](Model &m) { m.options().setProjectRenameTemplate("{job}"); },
                     "ingestProjectRenameTemplate", "{job}", Then::replanSoon}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestModelFixture, batchNotesReplanAfterTheLastChangeOnly)
{
    Model model;
    Wait::until([&] { return !model.isReplanPending(); });
    const quint64 before = model.planGeneration();
    // Two changes inside one pause, as when a note is typed letter by letter. The second has to
    // restart or share the pause of the first.
    model.setBatchNotes({{"Day 1", "K"}});
    model.setBatchNotes({{"Day 1", "Ke"}});
    EXPECT_EQ(model.planGeneration(), before);
    // The generation goes up by one, not two, and with nothing pending afterwards no second replan
    // can follow.
    EXPECT_TRUE(Wait::until([&] { return model.planGeneration() == before + 1; }));
    EXPECT_FALSE(model.isReplanPending());
}

TEST_F(IngestModelFixture, theFolderSequenceIsSwitchedOnOnce)
{
    Model model;
    model.options().setPmFolderName("{job}");
    model.options().setPmUseFolderSequence(true);
    // Switching on appends {iseq} to the folder name. Doing so again must find it there, or the
    // name would become "{job}{iseq}{iseq}".
    model.options().setPmUseFolderSequence(true);
    EXPECT_EQ(model.options().pmFolderName(), "{job}{iseq}");
    model.options().setPmUseFolderSequence(false);
    EXPECT_FALSE(model.options().pmUseFolderSequence());
    // Switching off edits the folder name too, so the stored name must follow it. Otherwise the
    // next model would read the sequence back in.
    EXPECT_EQ(Defaults::standard().stringValue("ingestPMFolderName"), model.options().pmFolderName());
}

TEST_F(IngestModelFixture, reloadTakesTheStoredFolderSettingsAndAlwaysTellsTheTemplateEditor)
{
    Model model;
    int told = 0;
    Notifications::center().observe(IngestOptions::localTemplateChanged, &model, [&](const Notification &) { ++told; });
    model.options().reload();
    // Nothing stored has changed, yet the notification is posted: reload() does not compare before
    // it tells.
    EXPECT_EQ(told, 1);
    // Written past the model, which takes them over at the next reload().
    Defaults::standard().setValue("ingestPMRename", true);
    Defaults::standard().setValue("ingestBackup", "/srv/backup");
    model.options().reload();
    // One notification for each reload(), however many keys have changed.
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(model.options().pmRename());
    EXPECT_EQ(model.options().backup(), "/srv/backup");
}

TEST_F(IngestModelFixture, aSnapshotOfTheFolderSettingsPutsBackWhatWasThere)
{
    Defaults::standard().setValue("ingestPMRename", true);
    // Taken while ingestPMMerge has no stored value; the last check depends on that.
    const QVariantMap snapshot = IngestOptions::currentPMSettings();
    Defaults::standard().setValue("ingestPMRename", false);
    Defaults::standard().setValue("ingestPMMerge", false);
    IngestOptions::writePMSettings(snapshot);
    EXPECT_EQ(Defaults::standard().boolValue("ingestPMRename"), true);
    // A key that was absent must be absent again. Leaving the false in place would turn merging
    // off, where a missing key means on.
    EXPECT_FALSE(Defaults::standard().contains("ingestPMMerge"));
}

struct LimitCase
{
    const char *name;
    const char *value;
    // Empty when the text must not be taken as a limit.
    std::optional<int> limit;
};

class IngestLimit : public IngestModelFixture, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(IngestLimit, isTakenOnlyAsADecimalInteger)
{
    // The limit is static and outlives a model, so it is cleared before the test and again after
    // it; other tests would otherwise plan with it.
    IngestModel::testLimit.reset();
    qputenv("KV_INGEST_LIMIT", GetParam().value);
    Model model;
    // Building the model has read the variable by now. It is taken away at once so that later
    // models in this process do not see it.
    qunsetenv("KV_INGEST_LIMIT");
    EXPECT_EQ(IngestModel::testLimit, GetParam().limit);
    IngestModel::testLimit.reset();
}

// The whole text must be a decimal number: "0x10" is not 16, "5 files" is not 5, and an empty text
// is no limit rather than a limit of 0.
INSTANTIATE_TEST_SUITE_P(IngestModel, IngestLimit,
                         testing::Values(LimitCase{"decimal", "25", 25}, LimitCase{"hex", "0x10", std::nullopt},
                                         LimitCase{"words", "ten", std::nullopt},
                                         LimitCase{"trailing", "5 files", std::nullopt},
                                         LimitCase{"empty", "", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IngestModelTexts, enumerationsReadOnlyTheirOwnTexts)
{
    // Each choice must come back from its own text. Two choices sharing a text, or a text changed
    // on one side only, would break the round trip.
    for (auto choice : {Model::OffDateChoice::leave, Model::OffDateChoice::copy, Model::OffDateChoice::copyOpen})
        EXPECT_EQ(Model::offDateChoiceFromString(Model::toString(choice)), choice);
    EXPECT_EQ(Model::toString(Model::SourceKind::folders), "Folders or Drives");
    // An unknown text gives no value instead of a default, so the caller has to decide what to
    // fall back on.
    EXPECT_FALSE(Model::sourceKindFromString("cards"));
}

} // namespace
