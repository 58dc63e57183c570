#include "KorveloCore/Media360/PanoMotion.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// About 1.5 s of 10 ms bins: the levelling and the heading follow only slow changes.
constexpr int binSigma = 150;
constexpr double binLength = 0.01;
// A gap this long, or a step back in time, turns nothing: the rates no longer describe it.
constexpr float longestStep = 0.1f;
constexpr qsizetype fewestGyroSamples = 11;
// A step turning less than this (radians, squared) leaves the orientation as it is.
constexpr float smallestTurnSquared = 1e-18f;
// Up to this half angle (squared), the series of sin(x)/x and cos(x) cut after x^4 are
// exact to float rounding: the first terms left out, x^6/5040 and x^6/720, stay below 2e-9.
constexpr float seriesHalfAngleSquared = 0.01f;
// Outputs smoothed by one thread at a time: enough runs to share a long series among every
// core.
constexpr qsizetype smoothingRun = 2048;
// Outputs summed side by side, in eight vector registers.
constexpr qsizetype sideBySide = 32;

glm::quat normalisedOrIdentity(glm::quat q)
{
    const float length = glm::length(q);
    return length > 0 ? q / length : Quaternion::identity();
}

// The rotation carrying unit u onto unit v when they are less than a half turn apart.
glm::quat halfwayArc(glm::vec3 u, glm::vec3 v)
{
    const glm::vec3 n = glm::normalize(u + v);
    return Quaternion::make(glm::cross(u, n), glm::dot(u, n));
}

// The shortest-arc rotation carrying unit `a` onto up (0, -1, 0).
glm::quat levelling(glm::vec3 a)
{
    const glm::vec3 up(0.0f, -1.0f, 0.0f);
    if (glm::dot(a, up) >= 0)
        return halfwayArc(a, up);
    const glm::vec3 h = a + up;
    if (glm::dot(h, h) <= std::ldexp(1.0f, -46)) {
        // Straight down: a half turn about any axis across it, taken from the smallest
        // component so that the cross product is well defined.
        const glm::vec3 m = glm::abs(a);
        const glm::vec3 e = m.x <= m.y && m.x <= m.z ? glm::vec3(1, 0, 0) : m.y <= m.z ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        return Quaternion::make(glm::normalize(glm::cross(a, e)), 0.0f);
    }
    const glm::vec3 m = glm::normalize(h);
    return halfwayArc(a, m) * halfwayArc(m, up);
}

glm::vec3 rotated(glm::quat q, glm::vec3 v)
{
    return q * v;
}

// The rotation by a rotation vector (axis times angle). One gyroscope step turns by a rate
// times a millisecond, a tiny angle: there the series take the place of the square root,
// the sine and the cosine, which cost more than the rest of a sample's integration.
glm::quat rotationBy(glm::vec3 turn)
{
    const float halfAngleSquared = glm::dot(turn, turn) / 4;
    if (halfAngleSquared <= seriesHalfAngleSquared) {
        const float sinXOverX = 1 - halfAngleSquared * (1.0f / 6 - halfAngleSquared * (1.0f / 120));
        const float cosX = 1 - halfAngleSquared * (0.5f - halfAngleSquared * (1.0f / 24));
        return Quaternion::make(turn * (sinXOverX / 2), cosX);
    }
    const float halfAngle = std::sqrt(halfAngleSquared);
    return Quaternion::make(turn * (std::sin(halfAngle) / (2 * halfAngle)), std::cos(halfAngle));
}

// A product of unit quaternions is off unit length by a few float roundings; one Newton
// step towards length 1 takes that off as exactly as dividing by the length would, without
// a square root or a division on the path from one sample to the next.
glm::quat renormalised(glm::quat q)
{
    return q * ((3 - glm::dot(q, q)) / 2);
}

float sinc(float x)
{
    return x == 0 ? 1.0f : std::sin(x) / x;
}

glm::vec4 parts(glm::quat q)
{
    return {q.x, q.y, q.z, q.w};
}

// Spherical interpolation along the shorter arc.
glm::quat interpolate(glm::quat q0, glm::quat q1, float u)
{
    glm::vec4 a = parts(q0);
    glm::vec4 b = parts(q1);
    if (glm::dot(a, b) < 0)
        b = -b;
    const float angle = 2 * std::atan2(glm::length(a - b), glm::length(a + b));
    const glm::vec4 mixed = (sinc((1 - u) * angle) * (1 - u) * a + sinc(u * angle) * u * b) / sinc(angle);
    return normalisedOrIdentity(Quaternion::make(glm::vec3(mixed), mixed.w));
}

// `values` with the first repeated `reach` times before them and the last after them: the
// smoothing's view of the ends.
std::vector<float> withEndsRepeated(const QList<float> &values, qsizetype reach)
{
    std::vector<float> padded(size_t(reach), values.front());
    padded.insert(padded.end(), values.cbegin(), values.cend());
    padded.insert(padded.end(), size_t(reach), values.back());
    return padded;
}

// Outputs `from` to `to` of a smoothing, read from the values with their ends repeated. Each
// output sums its terms with k ascending, as a loop over j then k would. Each sum waits on
// its previous term: many outputs summed side by side keep the adder busy, four in each
// vector operation.
void smoothRun(const std::vector<float> &padded, const std::vector<float> &weights, float total, qsizetype from, qsizetype to, float *out)
{
    qsizetype j = from;
    for (; j + sideBySide <= to; j += sideBySide) {
        float sums[sideBySide] = {};
        for (size_t k = 0; k < weights.size(); ++k) {
            const float w = weights[k];
            const float *value = padded.data() + j + qsizetype(k);
            for (qsizetype l = 0; l < sideBySide; l += 4) {
                const float next[4] = {sums[l] + w * value[l], sums[l + 1] + w * value[l + 1], sums[l + 2] + w * value[l + 2], sums[l + 3] + w * value[l + 3]};
                std::copy(next, next + 4, sums + l);
            }
        }
        for (qsizetype l = 0; l < sideBySide; ++l)
            out[j + l] = sums[l] / total;
    }
    for (; j < to; ++j) {
        float sum = 0;
        for (size_t k = 0; k < weights.size(); ++k)
            sum += weights[k] * padded[size_t(j) + k];
        out[j] = sum / total;
    }
}

} // namespace

PanoMotion PanoMotion::fromGyroscope(const QList<double> &times, const QList<glm::vec3> &gyro, const QList<glm::vec3> &accel)
{
    const qsizetype count = std::min({times.size(), gyro.size(), accel.size()});
    GyroscopeFeed feed;
    for (qsizetype i = 0; i < count; ++i)
        feed.add(times[i], gyro[i], accel[i]);
    return feed.motion();
}

PanoMotion::GyroscopeFeed::GyroscopeFeed()
    : m_orientation(Quaternion::identity())
{
}

void PanoMotion::GyroscopeFeed::add(double time, glm::vec3 gyro, glm::vec3 accel)
{
    if (m_samples > 0) {
        const float dt = float(time - m_lastTime);
        if (dt > 0 && dt < longestStep) {
            const glm::vec3 turn = (gyro + m_lastGyro) * (0.5f * dt);
            if (glm::dot(turn, turn) > smallestTurnSquared)
                m_orientation = renormalised(m_orientation * rotationBy(turn));
        }
    }
    if (m_binSamples == 0) {
        m_binStart = time;
        m_binSum = glm::vec3(0.0f);
    }
    m_binSum += rotated(m_orientation, accel);
    ++m_binSamples;
    ++m_samples;
    m_lastTime = time;
    m_lastGyro = gyro;
    if (time >= m_binStart + binLength) {
        m_bins.append({time, m_orientation, m_binSum / float(m_binSamples)});
        m_binSamples = 0;
    }
}

PanoMotion PanoMotion::GyroscopeFeed::motion() const
{
    if (m_samples < fewestGyroSamples)
        return {};
    // The bin still open ends with the last sample.
    const Bin open{m_lastTime, m_orientation, m_binSum / float(std::max(m_binSamples, 1))};
    const qsizetype count = m_bins.size() + (m_binSamples > 0 ? 1 : 0);
    const auto bin = [&](qsizetype k) -> const Bin & { return k < m_bins.size() ? m_bins[k] : open; };
    QList<glm::vec3> accelerations;
    accelerations.reserve(count);
    for (qsizetype k = 0; k < count; ++k)
        accelerations.append(bin(k).acceleration);
    const QList<glm::vec3> smoothed = smooth3(accelerations, binSigma);
    PanoMotion motion;
    motion.times.reserve(count);
    motion.orientations.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const glm::vec3 g = smoothed[k];
        const glm::quat q = bin(k).orientation;
        motion.times.append(bin(k).time);
        motion.orientations.append(glm::dot(g, g) > 0 ? normalisedOrIdentity(levelling(g / glm::length(g)) * q) : q);
    }
    motion.headings = headingsOf(motion.orientations, binSigma);
    return motion;
}

PanoMotion PanoMotion::fromGravity(const QList<double> &times, const QList<glm::vec3> &gravity, int sigma)
{
    if (times.size() != gravity.size() || times.size() < 2)
        return {};
    PanoMotion motion;
    motion.times = times;
    for (const glm::vec3 g : smooth3(gravity, sigma)) {
        // A sample without direction leaves the rig as it is.
        motion.orientations.append(glm::dot(g, g) > 0 ? levelling(glm::normalize(-g)) : Quaternion::identity());
        motion.headings.append(0.0f);
    }
    return motion;
}

std::optional<PanoMotion::Pose> PanoMotion::at(double time) const
{
    const qsizetype n = std::min({times.size(), orientations.size(), headings.size()});
    if (n < 2)
        return std::nullopt;
    qsizetype lo = 0;
    qsizetype hi = n - 1;
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        (time >= times[mid] ? lo : hi) = mid;
    }
    const double span = std::max(times[hi] - times[lo], 1e-9);
    const double along = (time - times[lo]) / span;
    const float u = float(along > 0 ? std::min(along, 1.0) : 0.0);
    return Pose{interpolate(orientations[lo], orientations[hi], u), headings[lo] + u * (headings[hi] - headings[lo])};
}

QList<float> PanoMotion::smooth(const QList<float> &values, int sigma)
{
    const qsizetype n = values.size();
    if (n < 3 || sigma < 1)
        return values;
    const int reach = 3 * sigma;
    std::vector<float> weights;
    float total = 0;
    for (int k = -reach; k <= reach; ++k) {
        weights.push_back(std::exp(-float(k * k) / float(2 * sigma * sigma)));
        total += weights.back();
    }
    // Every output is a sum of its own: runs of them are smoothed at once, each as alone.
    std::vector<qsizetype> runs;
    for (qsizetype from = 0; from < n; from += smoothingRun)
        runs.push_back(from);
    const std::vector<float> padded = withEndsRepeated(values, reach);
    QList<float> out(n);
    float *outputs = out.data();
    QtConcurrent::blockingMap(runs, [&](qsizetype from) { smoothRun(padded, weights, total, from, std::min(from + smoothingRun, n), outputs); });
    return out;
}

QList<glm::vec3> PanoMotion::smooth3(const QList<glm::vec3> &values, int sigma)
{
    QList<float> axes[3];
    for (const glm::vec3 v : values) {
        for (int a = 0; a < 3; ++a)
            axes[a].append(v[a]);
    }
    for (QList<float> &axis : axes)
        axis = smooth(axis, sigma);
    QList<glm::vec3> out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append({axes[0][i], axes[1][i], axes[2][i]});
    return out;
}

QList<float> PanoMotion::headingsOf(const QList<glm::quat> &orientations, int sigma)
{
    QList<float> unwrapped;
    for (const glm::quat q : orientations) {
        const glm::vec3 forward = rotated(q, glm::vec3(0, 0, 1));
        float angle = std::atan2(forward.x, forward.z);
        if (!unwrapped.isEmpty()) {
            const float previous = unwrapped.back();
            while (angle - previous > Quaternion::pi)
                angle -= Quaternion::twoPi;
            while (angle - previous < -Quaternion::pi)
                angle += Quaternion::twoPi;
        }
        unwrapped.append(angle);
    }
    return smooth(unwrapped, sigma);
}
