/*
 * Operates the print settings view through its named widgets and checks what reaches the stored
 * settings and in which order its callbacks run. Both callbacks log to one list, and the print
 * callback also keeps the settings it was given and those stored at that moment. The tests share
 * the standard defaults, so the stored key is cleared before each one.
 */
#include "Korvelo/Output/PrintSettingsView.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class PrintSettingsViewTest : public testing::Test
{
protected:
    // Without this, settings stored by an earlier Print would be the starting values of the next
    // test, and the check that Cancel leaves no key could fail.
    void SetUp() override { Defaults::standard().remove("printSettings"); }

    // The view over the saved settings, with the order of its close and print calls.
    PrintSettingsView *makeView()
    {
        // The caller owns the view. Its callbacks capture the fixture, so the view must not be
        // used after the fixture is gone.
        return new PrintSettingsView(
            PrintSettings::saved(Defaults::standard()), 12, [this] { calls << "close"; },
            [this](const PrintSettings &chosen) {
                calls << "go";
                printed = chosen;
                // Read inside the callback: if the view saved only after printing, this would hold
                // the old settings and the comparison would fail.
                storedWhenPrinting = PrintSettings::saved(Defaults::standard());
            });
    }

    QStringList calls;
    std::optional<PrintSettings> printed;
    std::optional<PrintSettings> storedWhenPrinting;
};

TEST_F(PrintSettingsViewTest, CancelStoresNothing)
{
    std::unique_ptr<PrintSettingsView> view(makeView());
    named<QLineEdit>(view.get(), "Header")->setText("Changed");
    QTest::mouseClick(named<QPushButton>(view.get(), "Cancel"), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList({"close"}));
    // Looks for the key itself, so even storing unchanged settings on Cancel would be noticed.
    EXPECT_FALSE(Defaults::standard().contains("printSettings"));
}

TEST_F(PrintSettingsViewTest, PrintStoresTheEditedSettingsThenClosesThenPrints)
{
    std::unique_ptr<PrintSettingsView> view(makeView());
    named<QSpinBox>(view.get(), "Columns")->setValue(6);
    named<QLineEdit>(view.get(), "Footer")->setText("p. {page}");
    named<QCheckBox>(view.get(), "Apply crops")->setChecked(false);
    QTest::mouseClick(named<QPushButton>(view.get(), "Print"), Qt::LeftButton);
    // Starts from the defaults, so the comparison also shows that fields the test didn't touch
    // kept their values.
    PrintSettings expected;
    expected.columns = 6;
    expected.footer = "p. {page}";
    expected.applyCrop = false;
    EXPECT_EQ(calls, QStringList({"close", "go"}));
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(storedWhenPrinting, expected);
}

TEST_F(PrintSettingsViewTest, ProofsHideTheSteppersAndKeepTheirValues)
{
    std::unique_ptr<PrintSettingsView> view(makeView());
    // A child of a window that isn't shown reports isVisible() as false, so without this the
    // checks for hidden steppers would pass whatever the view did.
    view->show();
    named<QSpinBox>(view.get(), "Rows")->setValue(3);
    QTest::mouseClick(named<QPushButton>(view.get(), "Proofs (one per page)"), Qt::LeftButton);
    EXPECT_FALSE(named<QSpinBox>(view.get(), "Rows")->isVisible());
    EXPECT_FALSE(named<QSpinBox>(view.get(), "Columns")->isVisible());
    QTest::mouseClick(named<QPushButton>(view.get(), "Print"), Qt::LeftButton);
    // Stops the test if the print callback never ran, as the optional is dereferenced below.
    ASSERT_TRUE(printed);
    EXPECT_TRUE(printed->proofs);
    EXPECT_EQ(printed->rows, 3);
    EXPECT_EQ(PrintSettings::saved(Defaults::standard()).rows, 3);
}

} // namespace
