/*
 * Shows the badge with different stored totals and checks that the saved amount appears only when
 * it is above zero. Labels are found by their text, and the total lives in the process-wide
 * settings, so each test removes that key at its end.
 */
#include "Korvelo/SpaceSaver/SSBadge.h"

#include "Korvelo/SpaceSaver/SpaceSaverModel.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(SSBadge, SavedSoFarShowsFromTheFirstByteSaved)
{
    const struct
    {
        const char *name;
        QVariant stored;
        bool shown;
    } rows[] = {{"nothing stored", QVariant(), false}, {"0 bytes", QVariant(0.0), false}, {"1 byte", QVariant(1.0), true},
                {"2.3 MB", QVariant(2'340'000.0), true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Stored before the badge is built and shown, since the badge takes its total from the
        // settings.
        Defaults::standard().setValue(SpaceSaverModel::savedTotalKey, row.stored);
        SSBadge badge;
        badge.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
        ASSERT_NE(withText<QLabel>(badge, QStringLiteral("Space Saver")), nullptr);
        EXPECT_TRUE(withText<QLabel>(badge, QStringLiteral("Space Saver"))->isVisible());
        EXPECT_TRUE(withText<QLabel>(badge, QStringLiteral("by Korvelo"))->isVisible());
        // The caption exists in each case; only its visibility changes.
        QLabel *caption = withText<QLabel>(badge, QStringLiteral("Saved so far"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->isVisible(), row.shown);
        // The expected text comes from the model's own functions, so 2,340,000 bytes is looked up
        // as "2.3 MB".
        const QString total = SpaceSaverModel::mbText(SpaceSaverModel::savedSoFar());
        QLabel *value = withText<QLabel>(badge, total);
        ASSERT_NE(value, nullptr) << total.toStdString();
        EXPECT_EQ(value->isVisible(), row.shown);
    }
    Defaults::standard().remove(SpaceSaverModel::savedTotalKey);
}

TEST(SSBadge, ShowingAgainReadsTheTotalAgain)
{
    Defaults::standard().setValue(SpaceSaverModel::savedTotalKey, 0.0);
    SSBadge badge;
    badge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&badge));
    EXPECT_FALSE(withText<QLabel>(badge, QStringLiteral("Saved so far"))->isVisible());
    badge.hide();
    // Changed while the badge is hidden, so only a fresh read on showing can make the amount
    // appear.
    Defaults::standard().setValue(SpaceSaverModel::savedTotalKey, 1.0);
    badge.show();
    EXPECT_TRUE(withText<QLabel>(badge, QStringLiteral("Saved so far"))->isVisible());
    EXPECT_TRUE(withText<QLabel>(badge, SpaceSaverModel::mbText(1))->isVisible());
    Defaults::standard().remove(SpaceSaverModel::savedTotalKey);
}
