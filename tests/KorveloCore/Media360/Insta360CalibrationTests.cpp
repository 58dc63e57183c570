/*
 * Checks how the underscore-separated calibration text is parsed for both lens models. A generator
 * fills each piece with its own index, so an expected value of 21 says that the field came from
 * piece 21. Tests then replace just the pieces they care about. The first test breaks the grammar
 * one rule at a time, and the other two check the fields of a good text.
 */
#include "KorveloCore/Media360/Insta360Calibration.h"

#include <QMap>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A text of `count` pieces: the format 2 first, the model code last, every other piece its
// own index (so each field is easy to find), with some pieces replaced.
QString text(int count, int kind, const QMap<int, QString> &replaced = {})
{
    // The model code carries the kind above its low 16 bits: kind 3 gives 3 * 65536 + 7 = 196615.
    // Replacements are applied last, so they can override the format and the code as well.
    QStringList pieces;
    for (int i = 0; i < count; ++i)
        pieces.append(QString::number(i));
    pieces[0] = QStringLiteral("2");
    pieces[count - 1] = QString::number(kind << 16 | 7);
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
        pieces[it.key()] = it.value();
    return pieces.join(QLatin1Char('_'));
}

} // namespace

TEST(Insta360Calibration, Grammar)
{
    // Kind 2 takes 34 pieces and kind 3 takes 40. In the last row the polynomial is -5 times the
    // angle, so the radius shrinks as the angle grows.
    const std::pair<const char *, QString> rejected[] = {
        {"three pieces", "2_1_196615"},
        {"33 pieces of kind 2", text(33, 2)},
        {"35 pieces of kind 2", text(35, 2)},
        {"format 1", text(40, 3, {{0, "1"}})},
        {"kind 4", text(40, 4)},
        {"code not whole", text(40, 3, {{39, "196615.5"}})},
        {"back focal not a number", text(40, 3, {{21, "f"}})},
        {"no width", text(40, 3, {{17, "0"}})},
        {"polynomial not growing", text(34, 2, {{10, "-5"}, {11, "0"}, {12, "0"}, {13, "0"}})},
    };
    for (const auto &[name, each] : rejected)
        EXPECT_FALSE(Insta360Calibration::parse(each)) << name;
}

TEST(Insta360Calibration, MeiLenses)
{
    const std::optional<Insta360Calibration> calibration = Insta360Calibration::parse(text(40, 3));
    ASSERT_TRUE(calibration);
    ASSERT_EQ(calibration->lenses.size(), 2);
    // Piece 17 is the width of both lenses together, so one lens gets half of it.
    EXPECT_EQ(calibration->lensWidth, 8.5f);
    const Insta360Calibration::Lens &back = calibration->lenses[1];
    const auto &mei = std::get<Insta360Calibration::Mei>(back.model);
    EXPECT_EQ(mei.xi, 20);
    EXPECT_EQ(mei.k, glm::vec3(31, 32, 33));
    EXPECT_EQ(mei.p, glm::vec2(34, 35));
    EXPECT_EQ(back.focal, glm::vec2(21, 22));
    // The text gives the centre within the whole picture. Taking off half of the back lens's own
    // width, piece 36, leaves 23 - 18 = 5.
    EXPECT_EQ(back.centre, glm::vec2(23 - 0.5f * 36, 24)); // the back lens's half of the picture
    EXPECT_EQ(back.ypr, glm::vec3(25, 26, 27));
    EXPECT_EQ(calibration->lenses[0].centre, glm::vec2(4, 5));
}

TEST(Insta360Calibration, PolynomialLensesReachTheirRadiusAtOneHundredDegrees)
{
    // c0 = 1, the rest 0: the radius at 100 degrees is 1.7453291 before scaling to piece 1.
    const std::optional<Insta360Calibration> calibration =
        Insta360Calibration::parse(text(34, 2, {{1, "873"}, {10, "1"}, {11, "0"}, {12, "0"}, {13, "0"}, {26, "1"}, {27, "0"}, {28, "0"}, {29, "0"}}));
    ASSERT_TRUE(calibration);
    const auto &front = std::get<Insta360Calibration::Poly>(calibration->lenses[0].model);
    // The coefficients are scaled so that the radius at 100 degrees, 1.7453291 radians, equals
    // piece 1. Here c0 becomes 873 / 1.7453291, about 500.2, and it doubles as the focal length.
    EXPECT_NEAR(front.c[0] * 1.7453291f, 873, 1e-3);
    EXPECT_EQ(calibration->lenses[0].focal, glm::vec2(front.c[0], front.c[0]));
    EXPECT_EQ(calibration->lensWidth, 7.0f);
    // For this kind the back lens's width is piece 30, giving 18 - 15 = 3.
    EXPECT_EQ(calibration->lenses[1].centre.x, 18 - 0.5f * 30);
}
