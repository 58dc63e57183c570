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
// Outputs smoothed together: their sums and the values they read stay in the first-level
// cache while the kernel's hundreds of weights pass over them.
constexpr qsizetype smoothingRun = 2048;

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
        const float sinXOverX = 1 - halfAngleSquared / 6 * (1 - halfAngleSquared / 20);
        const float cosX = 1 - halfAngleSquared / 2 * (1 - halfAngleSquared / 12);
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

// The kernel's sums of outputs `from` to `to` of a smoothing (output j at i = j - from), the
// ends of `values` repeated. Each output sums its terms with k ascending, as a loop over j
// then k would; taking k outside lets the long middle run without clamping, which the
// compiler vectorises.
std::vector<float> kernelSums(const QList<float> &values, const std::vector<float> &weights, qsizetype from, qsizetype to)
{
    const qsizetype n = values.size();
    const qsizetype count = to - from;
    const qsizetype reach = qsizetype(weights.size() / 2);
    std::vector<float> sums(size_t(count), 0.0f);
    float *sum = sums.data();
    const float *v = values.constData();
    const float first = values.front();
    const float last = values.back();
    for (qsizetype k = -reach; k <= reach; ++k) {
        const float w = weights[size_t(k + reach)];
        const qsizetype inside = std::clamp<qsizetype>(-k - from, 0, count); // before it, j + k < 0
        const qsizetype beyond = std::clamp<qsizetype>(n - k - from, 0, count); // from it, j + k > n - 1
        for (qsizetype i = 0; i < inside; ++i)
            sum[i] += w * first;
        qsizetype i = inside;
        for (; i + 4 <= beyond; i += 4) { // four at a time: one vector operation
            float *__restrict four = sum + i;
            const float *__restrict value = v + from + i + k;
            const float next[4] = {four[0] + w * value[0], four[1] + w * value[1], four[2] + w * value[2], four[3] + w * value[3]};
            std::copy(next, next + 4, four);
        }
        for (; i < beyond; ++i)
            sum[i] += w * v[from + i + k];
        for (i = beyond; i < count; ++i)
            sum[i] += w * last;
    }
    return sums;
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
    QList<float> out(n);
    QtConcurrent::blockingMap(runs, [&](qsizetype from) {
        const qsizetype to = std::min(from + smoothingRun, n);
        const std::vector<float> sums = kernelSums(values, weights, from, to);
        for (qsizetype j = from; j < to; ++j)
            out[j] = sums[size_t(j - from)] / total;
    });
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
