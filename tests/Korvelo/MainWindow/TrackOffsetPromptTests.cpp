#include "Korvelo/MainWindow/TrackOffsetPrompt.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

// OK hands over the minutes the field last read as a number, after ending the sheet: 0 as
// opened, what was typed, and the number before when the text reads as none.
TEST(TrackOffsetPrompt, okHandsOverTheLastNumberRead)
{
    QStringList calls;
    std::optional<double> given;
    TrackOffsetPrompt prompt([&] { calls.append(QStringLiteral("close")); },
                             [&](double minutes) {
                                 calls.append(QStringLiteral("go"));
                                 given = minutes;
                             });
    const std::pair<QString, double> typed[] = {
        {QString(), 0}, {QLocale().toString(60), 60}, {QStringLiteral("an hour"), 60}, {QLocale().toString(-7.5), -7.5}};
    for (const auto &[text, minutes] : typed) {
        if (!text.isNull())
            prompt.minutes()->setText(text);
        prompt.okButton()->click();
        EXPECT_EQ(given, minutes) << text.toStdString();
    }
    EXPECT_EQ(calls.size(), 8);
    EXPECT_EQ(calls.first(), QStringLiteral("close"));
}
