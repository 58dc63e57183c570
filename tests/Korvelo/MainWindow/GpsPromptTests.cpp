#include "Korvelo/MainWindow/GpsPrompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// A field holds a number only when its whole text reads as one in the C library's form,
// whatever the user's locale.
TEST(GpsPrompt, readsWholeTextsAsDecimalDegrees)
{
    const std::pair<const char *, std::optional<double>> texts[] = {
        {"51.4545", 51.4545}, {"-2.5879", -2.5879}, {"+7", 7}, {"1e1", 10}, {"95", 95}, {"-200", -200},
        {"", std::nullopt}, {"51,4545", std::nullopt}, {" 51.4545", std::nullopt}, {"51.4545 ", std::nullopt},
        {"51.4545N", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt},
        {"+-3", std::nullopt}, {"0x10", std::nullopt}, {"٥١", std::nullopt},
    };
    for (const auto &[text, number] : texts)
        EXPECT_EQ(GpsPrompt::number(QString::fromUtf8(text)), number) << text;
}

// "Set" is pressable with both fields empty or both holding numbers, and hands them over
// after ending the sheet; Escape only ends it.
TEST(GpsPrompt, setNeedsBothFieldsOrNeither)
{
    QStringList calls;
    std::optional<std::pair<std::optional<double>, std::optional<double>>> given;
    GpsPrompt prompt(3, [&] { calls.append(QStringLiteral("close")); },
                     [&](std::optional<double> latitude, std::optional<double> longitude) {
                         calls.append(QStringLiteral("go"));
                         given = {latitude, longitude};
                     });
    const std::tuple<const char *, const char *, bool> fields[] = {
        {"", "", true}, {"51.4545", "", false}, {"51,4545", "-2.5879", false}, {"51.4545", "-2.5879", true}};
    for (const auto &[latitude, longitude, enabled] : fields) {
        prompt.latitude()->setText(QString::fromUtf8(latitude));
        prompt.longitude()->setText(QString::fromUtf8(longitude));
        EXPECT_EQ(prompt.setButton()->isEnabled(), enabled) << latitude << " / " << longitude;
    }
    QTest::keyClick(&prompt, Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("close"), QStringLiteral("go")}));
    EXPECT_EQ(given, (std::pair<std::optional<double>, std::optional<double>>{51.4545, -2.5879}));

    calls.clear();
    prompt.latitude()->clear();
    QTest::keyClick(&prompt, Qt::Key_Return);
    EXPECT_TRUE(calls.isEmpty()) << "a disabled Set takes no Return";
    QTest::keyClick(&prompt, Qt::Key_Escape);
    EXPECT_EQ(calls, QStringList{QStringLiteral("close")});
}
