/*
 * Checks the record of measurements for one frame: how its main faces are chosen and how it turns
 * into JSON and back. Small helpers build faces of a known area and a record with distinct values,
 * which the tests write, alter and read again. Reading is strict: a missing or wrongly typed
 * required member throws DecodeError, while the print and the eye openness may be absent or null.
 */
#include "KorveloCore/Analysis/FrameAnalysis.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A face of the given area: as wide as its area, the picture's height tall.
FrameAnalysis::Face faceOfArea(double area, double x = 0)
{
    // With a height of 1, the area equals the width. The x position plays no part in the area and
    // serves to tell equal faces apart.
    return {QRectF(x, 0, area, 1), 0.5F, std::nullopt, 1.0};
}

QList<double> areas(const QList<FrameAnalysis::Face> &faces)
{
    // Rounds to four decimals so that floating-point noise does not break the comparison. That
    // still separates 0.0039 from 0.004.
    QList<double> found;
    for (const FrameAnalysis::Face &one : faces)
        found.append(std::round(one.area() * 10000) / 10000);
    return found;
}

FrameAnalysis filledAnalysis()
{
    FrameAnalysis analysis;
    analysis.captureDate = QDateTime(QDate(2026, 6, 20), QTime(14, 0, 5, 250), QTimeZone::utc());
    analysis.featurePrint = QByteArray("KFP1 print bytes");
    // The first face has all its values; the second lacks the eye openness and has a quality and
    // sharpness of 0. A round trip must therefore keep a measured zero apart from an absent value.
    analysis.faces = {{QRectF(0.25, 0.5, 0.1, 0.2), 0.75F, 0.3125F, 2.5}, {QRectF(0.6, 0.4, 0.05, 0.08), 0, std::nullopt, 0}};
    analysis.highlightsClipped = 0.125;
    analysis.shadowsClipped = 0.0625;
    analysis.meanLuma = 0.5;
    analysis.frameSharpness = 3.75;
    return analysis;
}

} // namespace

TEST(FrameAnalysis, MainFacesAreTheSixLargestOfAtLeastFourThousandths)
{
    // The seven faces are given out of order, so the test sees both the sorting and the loss of
    // the smallest, 0.01. The last row sets the bound: 0.004 itself still counts.
    const struct
    {
        const char *name;
        QList<FrameAnalysis::Face> faces;
        QList<double> expected;
    } rows[] = {
        {"no faces", {}, {}},
        {"seven faces: the six largest, largest first",
         {faceOfArea(0.01), faceOfArea(0.07), faceOfArea(0.03), faceOfArea(0.05), faceOfArea(0.02), faceOfArea(0.06), faceOfArea(0.04)},
         {0.07, 0.06, 0.05, 0.04, 0.03, 0.02}},
        {"0.0039 never counts, 0.004 does", {faceOfArea(0.0039), faceOfArea(0.004)}, {0.004}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FrameAnalysis analysis;
        analysis.faces = row.faces;
        EXPECT_EQ(areas(analysis.mainFaces()), row.expected);
    }
    FrameAnalysis equal;
    // The two differ in x alone, so a sort that swapped equal areas would show up here.
    equal.faces = {faceOfArea(0.02, 0.1), faceOfArea(0.02, 0.5)};
    EXPECT_EQ(equal.mainFaces(), equal.faces) << "equal areas keep their order";
}

TEST(FrameAnalysis, JsonKeepsEveryValueAndLeavesOutWhatIsAbsent)
{
    const FrameAnalysis written = filledAnalysis();
    const QJsonObject json = written.toJson();
    // Goes through JSON text and not just the object, so numbers and print bytes must also survive
    // being written out.
    EXPECT_EQ(FrameAnalysis::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object()), written);
    const QJsonObject second = json.value(QLatin1String("faces")).toArray().at(1).toObject();
    EXPECT_FALSE(second.contains(QLatin1String("eyeOpenness")));
    // A box is stored as two pairs, the corner first and then the size.
    EXPECT_EQ(json.value(QLatin1String("faces")).toArray().at(0).toObject().value(QLatin1String("box")).toArray(),
              (QJsonArray{QJsonArray{0.25, 0.5}, QJsonArray{0.1, 0.2}}));

    FrameAnalysis unprinted = written;
    // An absent print leaves its member out altogether instead of writing null, and reading takes
    // the missing member as no print.
    unprinted.featurePrint.reset();
    EXPECT_FALSE(unprinted.toJson().contains(QLatin1String("featurePrint")));
    EXPECT_EQ(FrameAnalysis::fromJson(unprinted.toJson()).featurePrint, std::nullopt);
}

TEST(FrameAnalysis, ReadingTable)
{
    const QJsonObject good = filledAnalysis().toJson();
    // Both helpers change a copy of the good record by one member, so each row fails or reads for
    // a single reason.
    const auto without = [&](const char *member) {
        QJsonObject changed = good;
        changed.remove(QLatin1String(member));
        return changed;
    };
    const auto with = [&](const char *member, const QJsonValue &value) {
        QJsonObject changed = good;
        changed.insert(QLatin1String(member), value);
        return changed;
    };
    QJsonArray faces = good.value(QLatin1String("faces")).toArray();
    QJsonObject nullOpenness = faces[0].toObject();
    // Null stands in for the 0.3125 of the first face. It is accepted like a missing member,
    // whereas a missing quality is an error.
    nullOpenness.insert(QStringLiteral("eyeOpenness"), QJsonValue::Null);
    QJsonObject noQuality = faces[0].toObject();
    noQuality.remove(QStringLiteral("quality"));

    // Unknown members are passed over, so a file with additional members still reads. Required
    // members get no conversion: 0 is not taken for false, nor "0.5" for a number.
    const struct
    {
        const char *name;
        QJsonObject json;
        bool reads;
    } rows[] = {
        {"as written", good, true},
        {"a null print", with("featurePrint", QJsonValue::Null), true},
        {"a member of another name", with("other", 1), true},
        {"a null eye openness", with("faces", QJsonArray{nullOpenness}), true},
        {"no meanLuma", without("meanLuma"), false},
        {"no captureDate", without("captureDate"), false},
        {"no faces", without("faces"), false},
        {"a null highlightsClipped", with("highlightsClipped", QJsonValue::Null), false},
        {"isUtility as a number", with("isUtility", 0), false},
        {"aesthetics as text", with("aesthetics", "0.5"), false},
        {"a face without quality", with("faces", QJsonArray{noQuality}), false},
        {"a box of one pair", with("faces", QJsonArray{QJsonObject{{"box", QJsonArray{QJsonArray{0.1, 0.2}}}, {"quality", 0}, {"sharpness", 0}}}), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.reads)
            EXPECT_NO_THROW(FrameAnalysis::fromJson(row.json));
        else
            EXPECT_THROW(FrameAnalysis::fromJson(row.json), FrameAnalysis::DecodeError);
    }
    // Reading without an error is not enough: the null must come out as no value and not as 0.
    EXPECT_EQ(FrameAnalysis::fromJson(with("faces", QJsonArray{nullOpenness})).faces[0].eyeOpenness, std::nullopt);
    const FrameAnalysis::Face read = FrameAnalysis::fromJson(good).faces[0];
    EXPECT_EQ(read.box, QRectF(0.25, 0.5, 0.1, 0.2));
    // 0.1 times 0.2 is not exactly 0.02 in binary, hence the small tolerance.
    EXPECT_NEAR(read.area(), 0.02, 1e-12);
}
