// The two report forms every Tools batch ends with, on the real main window controller.
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"

#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/WindowMessages.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row holds the arguments for a report and what the window should then show. `alert` decides
// which expectations are read: with a message set, `linesListed` counts and `banner` and `green`
// are ignored; without one it is the other way round.
struct ReportCase
{
    const char *name;
    bool countForm; // form A, else form B
    qsizetype count;
    int failures;
    std::optional<const char *> alert; // message, when an alert is shown
    int linesListed;
    const char *banner; // when no alert
    bool green;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages instead of the struct's raw bytes.
void PrintTo(const ReportCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolReport : public testing::TestWithParam<ReportCase>
{
};

// "CountSome" gives 9 - 2 = 7 done. Thirteen failures give 0 done, and the alert lists only the
// first twelve. Form B shows its failures in the banner, joined by semicolons, and raises no
// alert.
const ReportCase reportCases[] = {
    {"CountOne", true, 1, 0, std::nullopt, 0, "Resolution set: 1 photo", true},
    {"CountNone", true, 0, 0, std::nullopt, 0, "Resolution set: 0 photos", true},
    {"CountSome", true, 9, 2, "Resolution set: 7 of 9 done", 2, "", false},
    {"CountListsTwelveOfThirteen", true, 13, 13, "Resolution set: 0 of 13 done", 12, "", false},
    {"BannerSuccess", false, 3, 0, std::nullopt, 0, "Trimmed 3 JPEGs", true},
    {"BannerEveryFailure", false, 3, 2, std::nullopt, 0, "F1.jpg: no; F2.jpg: no", false},
};

} // namespace

TEST_P(ToolReport, OneReportAtTheEnd)
{
    MainController controller;
    QList<Alert> alerts;
    controller.windowMessages().setAlertRunner([&](const Alert &alert) {
        alerts.append(alert);
        return 0;
    });
    QStringList failures;
    for (int i = 1; i <= GetParam().failures; ++i)
        failures.append(QStringLiteral("F%1.jpg: no").arg(i));
    const LiveNeighbours main(controller.commandNeighbours());
    // Form B takes no count: its success text comes ready-made, so the row's `count` is not used
    // there.
    if (GetParam().countForm)
        ToolBatch::reportCount(main, QStringLiteral("Resolution set"), GetParam().count, failures);
    else
        ToolBatch::reportBanner(main, QStringLiteral("Trimmed 3 JPEGs"), failures);

    if (GetParam().alert) {
        // The fatal check ends the test here, so `alerts[0]` is not read from an empty list.
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].message, QLatin1String(*GetParam().alert));
        EXPECT_EQ(alerts[0].informative, failures.mid(0, GetParam().linesListed).join(u'\n'));
        EXPECT_EQ(alerts[0].buttons, QStringList{QStringLiteral("OK")});
        EXPECT_FALSE(controller.windowMessages().banner().shown);
    } else {
        EXPECT_TRUE(alerts.isEmpty());
        EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), QLatin1String(GetParam().banner));
        EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(GetParam().green, false));
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Forms, ToolReport, testing::ValuesIn(reportCases),
                         [](const auto &info) { return std::string(info.param.name); });
