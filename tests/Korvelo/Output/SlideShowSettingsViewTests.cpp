/*
 * Drives the slide show's settings form through its own controls and checks what Cancel and Start
 * do. The fixture's two callbacks write to one list, so a test sees both which of them ran and in
 * what order. Settings pass through the program's stored defaults, whose slide show entry is
 * removed before each test.
 */
#include "Korvelo/Output/SlideShowSettingsView.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/Named.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class SlideShowSettingsViewTest : public testing::Test
{
protected:
    // Otherwise settings stored by an earlier test would fill the form and make the check in
    // CancelStoresNothing fail.
    void SetUp() override { Defaults::standard().remove("slideShow"); }

    std::unique_ptr<SlideShowSettingsView> makeView()
    {
        return std::make_unique<SlideShowSettingsView>(
            SlideShowSettings::saved(Defaults::standard()), 5, [this] { calls << "close"; },
            [this](const SlideShowSettings &chosen) {
                calls << "start";
                started = chosen;
                // Read inside the callback, so it shows what was already stored at the moment the
                // show starts.
                storedWhenStarting = SlideShowSettings::saved(Defaults::standard());
            });
    }

    QStringList calls;
    std::optional<SlideShowSettings> started;
    std::optional<SlideShowSettings> storedWhenStarting;
};

TEST_F(SlideShowSettingsViewTest, CancelStoresNothing)
{
    const auto view = makeView();
    named<QCheckBox>(view.get(), "Loop")->setChecked(false);
    QTest::mouseClick(named<QPushButton>(view.get(), "Cancel"), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList({"close"}));
    EXPECT_FALSE(Defaults::standard().contains("slideShow"));
}

TEST_F(SlideShowSettingsViewTest, StartStoresTheEditedSettingsThenClosesThenStarts)
{
    const auto view = makeView();
    named<QSlider>(view.get(), "Seconds")->setValue(9);
    named<QRadioButton>(view.get(), "Wait for the space bar")->setChecked(true);
    named<QCheckBox>(view.get(), "Shuffle")->setChecked(true);
    named<QLineEdit>(view.get(), "Text on each slide")->setText("{filename}");
    // The slider is off while the show waits for a key, yet the 9 set before that is still stored.
    EXPECT_FALSE(named<QSlider>(view.get(), "Seconds")->isEnabled());
    QTest::mouseClick(named<QPushButton>(view.get(), "Start"), Qt::LeftButton);
    SlideShowSettings expected;
    expected.seconds = 9;
    expected.waitForSpace = true;
    expected.shuffle = true;
    expected.text = "{filename}";
    EXPECT_EQ(calls, QStringList({"close", "start"}));
    EXPECT_EQ(started, expected);
    EXPECT_EQ(storedWhenStarting, expected);
}

} // namespace
