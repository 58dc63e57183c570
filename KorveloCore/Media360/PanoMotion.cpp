#include "KorveloCore/Media360/PanoMotion.h"

#include "KorveloCore/Media360/Quaternion.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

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
            const glm::vec3 rate = (gyro + m_lastGyro) * 0.5f;
            const float theta = glm::length(rate) * dt;
            if (theta > 1e-9f)
                m_orientation = normalisedOrIdentity(
                    m_orientation * Quaternion::make(rate / glm::length(rate) * std::sin(theta / 2), std::cos(theta / 2)));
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
    QList<float> weights;
    float total = 0;
    for (int k = -reach; k <= reach; ++k) {
        weights.append(std::exp(-float(k * k) / float(2 * sigma * sigma)));
        total += weights.back();
    }
    // Each output sums its terms with k ascending, as a loop over j then k would; taking
    // k outside lets the long middle run without clamping, which the compiler vectorises.
    std::vector<float> sums(size_t(n), 0.0f);
    const float *v = values.constData();
    const float first = values.front();
    const float last = values.back();
    for (int k = -reach; k <= reach; ++k) {
        const float w = weights[k + reach];
        const qsizetype inside = std::clamp<qsizetype>(-k, 0, n); // before it, j + k < 0
        const qsizetype beyond = std::clamp<qsizetype>(n - k, 0, n); // from it, j + k > n - 1
        for (qsizetype j = 0; j < inside; ++j)
            sums[size_t(j)] += w * first;
        qsizetype j = inside;
        for (; j + 4 <= beyond; j += 4) { // four at a time: one vector operation
            float *__restrict sum = sums.data() + j;
            const float *__restrict value = v + j + k;
            const float next[4] = {sum[0] + w * value[0], sum[1] + w * value[1], sum[2] + w * value[2], sum[3] + w * value[3]};
            std::copy(next, next + 4, sum);
        }
        for (; j < beyond; ++j)
            sums[size_t(j)] += w * v[j + k];
        for (qsizetype j = beyond; j < n; ++j)
            sums[size_t(j)] += w * last;
    }
    QList<float> out(n);
    for (qsizetype j = 0; j < n; ++j)
        out[j] = sums[size_t(j)] / total;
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
