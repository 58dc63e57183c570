#include "KorveloCore/Ingest/CardMountAction.h"

#include "Platform/Defaults.h"

#include <gtest/gtest.h>

// The choice in force, from the new text setting or, while that is unset or not one of
// the texts, from the earlier Boolean; nothing is ever written back.
TEST(CardMountAction, TheStoredChoiceFallsBackToTheEarlierSetting)
{
    const struct
    {
        const char *name;
        QVariant action;
        QVariant ingestOnMount;
        CardMountAction expected;
    } cases[] = {
        {"a fresh install", {}, {}, CardMountAction::ingest},
        {"only the earlier setting, off", {}, false, CardMountAction::nothing},
        {"only the earlier setting, on", {}, true, CardMountAction::ingest},
        {"a text in the wrong case", QStringLiteral("Ingest"), false, CardMountAction::nothing},
        {"the new setting wins", QStringLiteral("eachFolder"), false, CardMountAction::eachFolder},
        {"the earlier setting as a text", {}, QStringLiteral("no"), CardMountAction::ingest},
        {"the new setting of the wrong type", qint64(2), {}, CardMountAction::ingest},
        {"contact sheet", QStringLiteral("contactSheet"), {}, CardMountAction::contactSheet},
        {"newest folder", QStringLiteral("newestFolder"), true, CardMountAction::newestFolder},
        {"nothing", QStringLiteral("nothing"), true, CardMountAction::nothing},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        Defaults settings;
        settings.setValue(QStringLiteral("cardMountAction"), row.action);
        settings.setValue(QStringLiteral("ingestOnCardMount"), row.ingestOnMount);
        EXPECT_EQ(CardMountActions::stored(settings), row.expected);
        EXPECT_EQ(settings.value(QStringLiteral("cardMountAction")), row.action);
    }
}

TEST(CardMountAction, EachTextReadsBackAsItsAction)
{
    for (const CardMountAction action : {CardMountAction::ingest, CardMountAction::contactSheet,
                                         CardMountAction::eachFolder, CardMountAction::newestFolder,
                                         CardMountAction::nothing})
        EXPECT_EQ(CardMountActions::fromString(CardMountActions::toString(action)), action);
    EXPECT_EQ(CardMountActions::fromString(QStringLiteral("")), std::nullopt);
}
