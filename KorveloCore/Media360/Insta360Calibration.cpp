/*
 * Turns the calibration text into two lenses in pixels and degrees, or refuses it. parse splits
 * the text, takes the lens model from the code in the last piece and lets polynomialLenses or
 * meiLenses pick the values by position. Those two index without checking, so the count of pieces
 * has to be tested before they are called.
 */
#include "KorveloCore/Media360/Insta360Calibration.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr qsizetype polynomialPieces = 34;
constexpr qsizetype meiPieces = 40;

// A number too large for 64 bits gives none, as toLongLong then clears `ok`.
std::optional<qint64> wholeNumber(const QString &piece)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 value = pattern.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The polynomial lenses, scaled so that each reaches its stated radius at one hundred
// degrees off its axis.
std::optional<QList<Insta360Calibration::Lens>> polynomialLenses(const QList<float> &v)
{
    const float r = 100 * Quaternion::pi / 180;
    QList<Insta360Calibration::Lens> lenses;
    for (int k = 0; k < 2; ++k) {
        const int b = 16 * k;
        const float c[4] = {v[10 + b], v[11 + b], v[12 + b], v[13 + b]};
        const float rho = (c[0] + c[1] * r + c[2] * r * r + c[3] * r * r * r) * r;
        if (!(rho > 0))
            return std::nullopt;
        // With coefficients 1, 0, 0, 0 rho is 1.745, one hundred degrees in radians; a stated
        // radius of 1745 then gives s = 1000, which multiplies every coefficient and so the focal
        // length.
        const float s = v[1 + b] / rho;
        Insta360Calibration::Lens lens;
        lens.model = Insta360Calibration::Poly{{c[0] * s, c[1] * s, c[2] * s, c[3] * s}};
        lens.focal = glm::vec2(c[0] * s, c[0] * s);
        // The second lens's centre is stated in the picture of both lenses, so half of that width
        // comes off: 4560 in a width of 6080 becomes 1520.
        lens.centre = glm::vec2(v[2 + b] - 0.5f * float(k) * v[14 + b], v[3 + b]);
        lens.ypr = glm::vec3(v[4 + b], v[5 + b], v[6 + b]);
        lenses.append(lens);
    }
    return lenses;
}

QList<Insta360Calibration::Lens> meiLenses(const QList<float> &v)
{
    QList<Insta360Calibration::Lens> lenses;
    for (int k = 0; k < 2; ++k) {
        const int b = 19 * k;
        Insta360Calibration::Lens lens;
        lens.model = Insta360Calibration::Mei{v[1 + b], glm::vec3(v[12 + b], v[13 + b], v[14 + b]), glm::vec2(v[15 + b], v[16 + b])};
        lens.focal = glm::vec2(v[2 + b], v[3 + b]);
        lens.centre = glm::vec2(v[4 + b] - 0.5f * float(k) * v[17 + b], v[5 + b]);
        lens.ypr = glm::vec3(v[6 + b], v[7 + b], v[8 + b]);
        lenses.append(lens);
    }
    return lenses;
}

} // namespace

std::optional<Insta360Calibration> Insta360Calibration::parse(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (pieces.size() < 4)
        return std::nullopt;
    const std::optional<qint64> code = wholeNumber(pieces.last());
    if (!code || wholeNumber(pieces.first()) != 2)
        return std::nullopt;
    QList<float> v;
    for (const QString &piece : pieces) {
        bool ok = false;
        const float value = piece.toFloat(&ok);
        // A piece that is no number still takes its place, as NaN, so that the pieces after it
        // keep their positions.
        v.append(ok ? value : std::numeric_limits<float>::quiet_NaN());
    }
    Insta360Calibration calibration;
    calibration.raw = text;
    // The lower 16 bits are dropped: 131072 gives 2 and 196608 gives 3. The expected counts are
    // the format, two blocks of 16 or 19 values and the code: 1 + 2 × 16 + 1 = 34 and 1 + 2 × 19 +
    // 1 = 40.
    const qint64 kind = *code >> 16;
    if (kind == 2 && v.size() == polynomialPieces) {
        const std::optional<QList<Lens>> lenses = polynomialLenses(v);
        if (!lenses)
            return std::nullopt;
        calibration.lenses = *lenses;
        calibration.lensWidth = v[14] * 0.5f;
    } else if (kind == 3 && v.size() == meiPieces) {
        calibration.lenses = meiLenses(v);
        calibration.lensWidth = v[17] * 0.5f;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(calibration.lensWidth) || !(calibration.lensWidth > 0))
        return std::nullopt;
    for (const Lens &lens : calibration.lenses) {
        if (std::isnan(lens.focal.x) || std::isnan(lens.centre.x) || std::isnan(lens.ypr.x))
            return std::nullopt;
    }
    return calibration;
}
