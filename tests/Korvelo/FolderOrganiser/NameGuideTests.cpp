/*
 * Checks which example folder names the guide lists for each kind of setup and its level switches.
 * Each case builds a setup, takes the first part of every guide line and compares the names in
 * order.
 */
#include "Korvelo/FolderOrganiser/NameGuide.h"

#include <gtest/gtest.h>

namespace {

QStringList examples(const FO::Setup &setup)
{
    QStringList names;
    for (const auto &line : FO::NameGuide::lines(setup))
        names.append(line.first);
    return names;
}

// Gives all seven switches the same value, so a case only has to change the one that differs.
FO::Setup setupWithEveryLevel(FO::Setup::Kind kind, bool on)
{
    FO::Setup setup;
    setup.kind = kind;
    setup.team = setup.perPerson = setup.names = setup.perDay = setup.perCamera = setup.selects = setup.finals = on;
    return setup;
}

} // namespace

TEST(NameGuide, linesFollowTheKindAndTheLevelSwitches)
{
    using Kind = FO::Setup::Kind;
    FO::Setup weddingWithoutFinals = setupWithEveryLevel(Kind::wedding, true);
    weddingWithoutFinals.finals = false;
    FO::Setup eventWithoutNames = setupWithEveryLevel(Kind::event, true);
    eventWithoutNames.names = false;
    // The kind decides which switches count: with all of them on, an event lists six names, but a
    // simple setup only the numbers and FINALS.
    const struct
    {
        FO::Setup setup;
        QStringList examples;
    } cases[] = {
        {setupWithEveryLevel(Kind::event, true),
         {"Day 1 - 10th", "Maya, Tomas", "01, 02, 03", "Camera A (Z8 1123)", "Selects", "FINALS"}},
        {setupWithEveryLevel(Kind::event, false), {"01, 02, 03"}},
        {eventWithoutNames, {"Day 1 - 10th", "01, 02, 03", "Camera A (Z8 1123)", "Selects", "FINALS"}},
        {weddingWithoutFinals, {"2027-06-14 Emma & Liam", "Card 1 - Maya"}},
        {setupWithEveryLevel(Kind::wedding, false), {"2027-06-14 Emma & Liam", "Card 1"}},
        {setupWithEveryLevel(Kind::simple, false), {"01, 02, 03"}},
        {setupWithEveryLevel(Kind::simple, true), {"01, 02, 03", "FINALS"}},
    };
    for (const auto &each : cases)
        EXPECT_EQ(examples(each.setup), each.examples) << each.examples.join(" | ").toStdString();
}
