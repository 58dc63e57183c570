/*
 * Checks how the action for a mounted card is read from the settings and turned into text and
 * back. The table stores a newer text value and an older boolean, then compares what `stored`
 * makes of them.
 */
#include "KorveloCore/Ingest/Cards/CardMountAction.h"

#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

namespace {

struct StoredCase
{
    const char *name;
    QVariant action; // invalid: absent
    QVariant older;  // invalid: absent
    CardMountAction expected;
};

class CardMountActionStored : public testing::TestWithParam<StoredCase>
{
};

} // namespace

TEST_P(CardMountActionStored, NewerKeyWinsElseOlderBooleanDecides)
{
    Defaults &settings = Defaults::standard();
    // An invalid variant stands for a missing key; both keys are set for each row, so nothing
    // carries over from the row before.
    settings.setValue(CardMountActions::key, GetParam().action);
    settings.setValue(CardMountActions::olderKey, GetParam().older);
    EXPECT_EQ(CardMountActions::stored(), GetParam().expected);
    // Reading must not convert the older setting into the newer key.
    EXPECT_EQ(settings.contains(CardMountActions::key), GetParam().action.isValid()) << "nothing is written";
}

// A newer value that is no known text, such as "Ingest" or the number 4, is ignored and the older
// false gives `nothing`. An older value that is no boolean is ignored too, which leaves `ingest`.
INSTANTIATE_TEST_SUITE_P(
    Table, CardMountActionStored,
    testing::Values(StoredCase{"fresh", {}, {}, CardMountAction::ingest},
                    StoredCase{"olderFalse", {}, false, CardMountAction::nothing},
                    StoredCase{"olderTrue", {}, true, CardMountAction::ingest},
                    StoredCase{"capitalisedTextIsNoRawValue", QStringLiteral("Ingest"), false, CardMountAction::nothing},
                    StoredCase{"newerWins", QStringLiteral("eachFolder"), false, CardMountAction::eachFolder},
                    StoredCase{"olderNotABoolean", {}, QStringLiteral("no"), CardMountAction::ingest},
                    StoredCase{"newerNotAText", qint64(4), false, CardMountAction::nothing},
                    StoredCase{"doNothingChosen", QStringLiteral("nothing"), true, CardMountAction::nothing}),
    [](const testing::TestParamInfo<StoredCase> &info) { return info.param.name; });

// These texts are what the settings hold, so changing one would orphan a stored choice.
TEST(CardMountAction, RawValuesAndLabelsInPickerOrder)
{
    QStringList raw;
    for (CardMountAction action : CardMountActions::allCases()) {
        raw.append(CardMountActions::toString(action));
        EXPECT_EQ(CardMountActions::fromString(raw.last()), action);
    }
    EXPECT_EQ(raw, QStringList({"ingest", "contactSheet", "eachFolder", "newestFolder", "nothing"}));
    EXPECT_EQ(CardMountActions::label(CardMountAction::nothing), "Do nothing");
    EXPECT_EQ(CardMountActions::fromString("Ingest"), std::nullopt);
}
