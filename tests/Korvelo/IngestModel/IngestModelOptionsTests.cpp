#include "tests/Korvelo/IngestModel/IngestModelFixture.h"

#include "Platform/Notifications.h"

#include <functional>

namespace {

using Model = IngestModel;

TEST_F(IngestModelFixture, emptySettingsGiveTheDefaults)
{
    Model model;
    EXPECT_EQ(model.renameTemplate(), "{original}");
    EXPECT_EQ(model.pmFolderSequence(), "01");
    EXPECT_TRUE(model.pmMergeDisks());
    EXPECT_TRUE(model.incremental());
    EXPECT_TRUE(model.prepareStacks());
    EXPECT_TRUE(model.openCopiedWhenDone());
    EXPECT_EQ(model.pmContactSheets(), Model::ContactSheets::after);
    EXPECT_EQ(model.pmLockFilter(), Model::LockFilter::both);
    EXPECT_EQ(model.pmStructure(), Model::SourceStructure::ignore);
    EXPECT_EQ(model.pmCopyInto(), Model::CopyInto::direct);
    EXPECT_EQ(model.layout(), Model::Layout::job);
    EXPECT_EQ(model.filter(), Model::Filter::all);
    EXPECT_EQ(model.projectRenameTemplate(), "{job_}_{original}");
    EXPECT_FALSE(model.pmSecondary());
    EXPECT_TRUE(model.primary().isEmpty());
    EXPECT_EQ(model.templateSource(), Model::TemplateSource::local);
    EXPECT_EQ(Defaults::standard().stringValue("ingestTemplateSource"), "Use Local Template");
    EXPECT_FALSE(model.settings());
}

struct StoredValue
{
    const char *name;
    const char *key;
    QVariant stored;
    std::function<bool(const Model &)> holds;
};

class StoredValues : public IngestModelFixture, public testing::WithParamInterface<StoredValue>
{
};

TEST_P(StoredValues, readAsTheTableSays)
{
    Defaults::standard().setValue(GetParam().key, GetParam().stored);
    Model model;
    EXPECT_TRUE(GetParam().holds(model));
}

INSTANTIATE_TEST_SUITE_P(
    IngestModel, StoredValues,
    testing::Values(
        StoredValue{"mergeAsText", "ingestPMMerge", "no", [](const Model &m) { return m.pmMergeDisks(); }},
        StoredValue{"incrementalAsNumber", "ingestIncremental", qint64(0), [](const Model &m) { return m.incremental(); }},
        StoredValue{"stacksAsList", "ingestPrepareStacks", QVariantList{false},
                    [](const Model &m) { return m.prepareStacks(); }},
        StoredValue{"unknownLayout", "ingestLayout", "Somewhere", [](const Model &m) { return m.layout() == Model::Layout::job; }},
        StoredValue{"filterInAnotherCase", "ingestFilter", "raw only",
                    [](const Model &m) { return m.filter() == Model::Filter::all; }},
        StoredValue{"templateAsNumber", "ingestTemplate", qint64(4), [](const Model &m) { return m.renameTemplate() == "{original}"; }},
        StoredValue{"primaryAsNumber", "ingestPrimary", qint64(4), [](const Model &m) { return m.primary().isEmpty(); }},
        StoredValue{"relativePrimary", "ingestPrimary", "Pictures", [](const Model &m) { return m.primary().isEmpty(); }},
        StoredValue{"negativeRatingKept", "ingestPMMinRating", qint64(-2), [](const Model &m) { return m.pmMinRating() == -2; }},
        StoredValue{"ratingAsText", "ingestPMMinRating", "3", [](const Model &m) { return m.pmMinRating() == 0; }},
        StoredValue{"lockRawValue", "ingestPMLock", IngestSettings::toString(IngestSettings::LockFilter::locked),
                    [](const Model &m) { return m.pmLockFilter() == Model::LockFilter::locked; }},
        StoredValue{"sheetsUnknown", "ingestPMSheets", "Sometimes",
                    [](const Model &m) { return m.pmContactSheets() == Model::ContactSheets::after; }},
        StoredValue{"templateSourceGlobal", "ingestTemplateSource", "Use Global Template",
                    [](const Model &m) { return m.templateSource() == Model::TemplateSource::global; }},
        StoredValue{"templateSourceUnknown", "ingestTemplateSource", "Use Some Template",
                    [](const Model &m) { return m.templateSource() == Model::TemplateSource::local; }},
        StoredValue{"secondaryFollowsBackup", "ingestBackup", "/srv/backup", [](const Model &m) { return m.pmSecondary(); }},
        StoredValue{"oldSequenceMigrated", "ingestPMFolderSeq", qint64(7),
                    [](const Model &m) { return m.pmFolderSequence() == "07"; }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestModelFixture, aStoredSecondaryOffWinsOverABackup)
{
    Defaults::standard().setValue("ingestBackup", "/srv/backup");
    Defaults::standard().setValue("ingestPMSecondary", false);
    Model model;
    EXPECT_FALSE(model.pmSecondary());
    EXPECT_EQ(model.backup(), "/srv/backup");
}

enum class Then { replan, replanSoon, nothing };

struct OptionChange
{
    const char *name;
    std::function<void(Model &)> change;
    const char *key;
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
    Wait::until([&] { return !model.isReplanPending(); });
    const quint64 before = model.planGeneration();
    GetParam().change(model);
    EXPECT_EQ(Defaults::standard().value(GetParam().key), GetParam().stored);
    switch (GetParam().then) {
    case Then::replan:
        EXPECT_EQ(model.planGeneration(), before + 1);
        EXPECT_FALSE(model.isReplanPending());
        break;
    case Then::replanSoon:
        EXPECT_EQ(model.planGeneration(), before);
        EXPECT_TRUE(model.isReplanPending());
        EXPECT_TRUE(Wait::until([&] { return model.planGeneration() == before + 1; }));
        break;
    case Then::nothing:
        EXPECT_EQ(model.planGeneration(), before);
        EXPECT_FALSE(model.isReplanPending());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    IngestModel, OptionChanges,
    testing::Values(
        OptionChange{"template", [](Model &m) { m.setRenameTemplate("{date}"); }, "ingestTemplate", "{date}", Then::replan},
        OptionChange{"primary", [](Model &m) { m.setPrimary("/srv/photos/"); }, "ingestPrimary", "/srv/photos", Then::replan},
        OptionChange{"primaryRemoved", [](Model &m) { m.setPrimary(""); }, "ingestPrimary", QVariant(), Then::replan},
        OptionChange{"structure", [](Model &m) { m.setPmStructure(Model::SourceStructure::preserve); },
                     "ingestPMStructure", PMFolders::toString(PMFolders::SourceStructure::preserve), Then::replan},
        OptionChange{"folderName", [](Model &m) { m.setPmFolderName("{job}"); }, "ingestPMFolderName", "{job}",
                     Then::replanSoon},
        OptionChange{"merge", [](Model &m) { m.setPmMergeDisks(false); }, "ingestPMMerge", false, Then::replan},
        OptionChange{"minRating", [](Model &m) { m.setPmMinRating(3); }, "ingestPMMinRating", qint64(3), Then::replan},
        OptionChange{"lock", [](Model &m) { m.setPmLockFilter(Model::LockFilter::unlocked); }, "ingestPMLock",
                     IngestSettings::toString(IngestSettings::LockFilter::unlocked), Then::replan},
        OptionChange{"sheets", [](Model &m) { m.setPmContactSheets(Model::ContactSheets::never); }, "ingestPMSheets",
                     "Never open Contact Sheets", Then::nothing},
        OptionChange{"sheetsBackground", [](Model &m) { m.setPmSheetsInBackground(true); },
                     "ingestPMSheetsBackground", true, Then::nothing},
        OptionChange{"auto", [](Model &m) { m.setPmAutoIngest(true); }, "ingestPMAuto", true, Then::nothing},
        OptionChange{"applyTemplate", [](Model &m) { m.setApplyTemplate(true); }, "ingestApplyTemplate", true,
                     Then::nothing},
        OptionChange{"prepareStacks", [](Model &m) { m.setPrepareStacks(false); }, "ingestPrepareStacks", false,
                     Then::nothing},
        OptionChange{"eject", [](Model &m) { m.setEjectWhenDone(true); }, "ingestEject", true, Then::nothing},
        OptionChange{"templateSource", [](Model &m) { m.setTemplateSource(Model::TemplateSource::global); },
                     "ingestTemplateSource", "Use Global Template", Then::nothing},
        OptionChange{"openWhenDone", [](Model &m) { m.setOpenCopiedWhenDone(false); }, "projectOpenWhenDone", false,
                     Then::nothing},
        OptionChange{"clockSync", [](Model &m) { m.setClockSync(true); }, "ingestClockSync", true, Then::replan},
        OptionChange{"layout", [](Model &m) { m.setLayout(Model::Layout::dated); }, "ingestLayout",
                     IngestSettings::toString(IngestSettings::Layout::dated), Then::replan},
        OptionChange{"filter", [](Model &m) { m.setFilter(Model::Filter::jpeg); }, "ingestFilter",
                     IngestSettings::toString(IngestSettings::Filter::jpeg), Then::replan},
        OptionChange{"projectRename", [](Model &m) { m.setProjectRename(true); }, "ingestProjectRename", true,
                     Then::replan},
        OptionChange{"projectRenameTemplate", [](Model &m) { m.setProjectRenameTemplate("{job}"); },
                     "ingestProjectRenameTemplate", "{job}", Then::replanSoon}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IngestModelFixture, batchNotesReplanAfterTheLastChangeOnly)
{
    Model model;
    Wait::until([&] { return !model.isReplanPending(); });
    const quint64 before = model.planGeneration();
    model.setBatchNotes({{"Day 1", "K"}});
    model.setBatchNotes({{"Day 1", "Ke"}});
    EXPECT_EQ(model.planGeneration(), before);
    EXPECT_TRUE(Wait::until([&] { return model.planGeneration() == before + 1; }));
    EXPECT_FALSE(model.isReplanPending());
}

TEST_F(IngestModelFixture, theFolderSequenceIsSwitchedOnOnce)
{
    Model model;
    model.setPmFolderName("{job}");
    model.setPmUseFolderSequence(true);
    model.setPmUseFolderSequence(true);
    EXPECT_EQ(model.pmFolderName(), "{job}{iseq}");
    model.setPmUseFolderSequence(false);
    EXPECT_FALSE(model.pmUseFolderSequence());
    EXPECT_EQ(Defaults::standard().stringValue("ingestPMFolderName"), model.pmFolderName());
}

TEST_F(IngestModelFixture, reloadTakesTheStoredFolderSettingsAndAlwaysTellsTheTemplateEditor)
{
    Model model;
    int told = 0;
    Notifications::center().observe(IngestModel::localTemplateChanged, &model, [&](const Notification &) { ++told; });
    model.reloadPMSettings();
    EXPECT_EQ(told, 1);
    Defaults::standard().setValue("ingestPMRename", true);
    Defaults::standard().setValue("ingestBackup", "/srv/backup");
    model.reloadPMSettings();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(model.pmRename());
    EXPECT_EQ(model.backup(), "/srv/backup");
}

TEST_F(IngestModelFixture, aSnapshotOfTheFolderSettingsPutsBackWhatWasThere)
{
    Defaults::standard().setValue("ingestPMRename", true);
    const QVariantMap snapshot = IngestModel::currentPMSettings();
    Defaults::standard().setValue("ingestPMRename", false);
    Defaults::standard().setValue("ingestPMMerge", false);
    IngestModel::writePMSettings(snapshot);
    EXPECT_EQ(Defaults::standard().boolValue("ingestPMRename"), true);
    EXPECT_FALSE(Defaults::standard().contains("ingestPMMerge"));
}

struct LimitCase
{
    const char *name;
    const char *value;
    std::optional<int> limit;
};

class IngestLimit : public IngestModelFixture, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(IngestLimit, isTakenOnlyAsADecimalInteger)
{
    IngestModel::testLimit.reset();
    qputenv("KV_INGEST_LIMIT", GetParam().value);
    Model model;
    qunsetenv("KV_INGEST_LIMIT");
    EXPECT_EQ(IngestModel::testLimit, GetParam().limit);
    IngestModel::testLimit.reset();
}

INSTANTIATE_TEST_SUITE_P(IngestModel, IngestLimit,
                         testing::Values(LimitCase{"decimal", "25", 25}, LimitCase{"hex", "0x10", std::nullopt},
                                         LimitCase{"words", "ten", std::nullopt},
                                         LimitCase{"trailing", "5 files", std::nullopt},
                                         LimitCase{"empty", "", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IngestModelTexts, byteCountsInDecimalUnits)
{
    EXPECT_EQ(gb(0), "0 MB");
    EXPECT_EQ(gb(999'999'999), "1000 MB");
    EXPECT_EQ(gb(1'000'000'000), "1.0 GB");
    EXPECT_EQ(gb(1'500'000'000), "1.5 GB");
}

TEST(IngestModelTexts, enumerationsReadOnlyTheirOwnTexts)
{
    for (auto choice : {Model::OffDateChoice::leave, Model::OffDateChoice::copy, Model::OffDateChoice::copyOpen})
        EXPECT_EQ(Model::offDateChoiceFromString(Model::toString(choice)), choice);
    EXPECT_EQ(Model::toString(Model::SourceKind::folders), "Folders or Drives");
    EXPECT_FALSE(Model::sourceKindFromString("cards"));
}

} // namespace
