#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <QList>

#include <optional>

// The orientation track of a 360-degree recording: for each camera-clock time, the
// rotation that carries the camera body's frame into a level world frame (up is -Y), and
// the rig's heading about the vertical, unwrapped and smoothed. The viewer reads it to
// keep the horizon level and to follow only the camera's slow turns. A plain value: any
// thread may read it once built.
struct PanoMotion
{
    QList<double> times;             // seconds, ascending
    QList<glm::quat> orientations;   // unit; carry a rig vector v into the world as q v q*
    QList<float> headings;           // radians, atan2(x, z) of the rig's +Z in the world

    struct Pose
    {
        glm::quat orientation;
        float heading = 0;
    };

    // Motion integrated from gyroscope rates (rad/s about the rig's axes) and levelled by
    // the accelerometer's slow direction (up at rest), binned to 10 ms. Empty with fewer
    // than 11 samples; samples beyond the shortest of the three lists are ignored.
    static PanoMotion fromGyroscope(const QList<double> &times, const QList<glm::vec3> &gyro, const QList<glm::vec3> &accel);

    // The same motion, its samples integrated one by one as a reader meets them: a long
    // recording's millions of samples are never held, only their 10 ms bins.
    class GyroscopeFeed
    {
    public:
        GyroscopeFeed();
        void add(double time, glm::vec3 gyro, glm::vec3 accel);
        PanoMotion motion() const;

    private:
        // One bin of integrated samples: its last time, the orientation after it and its
        // mean acceleration carried into the world.
        struct Bin
        {
            double time;
            glm::quat orientation;
            glm::vec3 acceleration;
        };
        QList<Bin> m_bins;
        glm::quat m_orientation;
        qsizetype m_samples = 0;
        double m_lastTime = 0;
        glm::vec3 m_lastGyro{0.0f};
        double m_binStart = 0;
        glm::vec3 m_binSum{0.0f};
        int m_binSamples = 0;
    };
    // Motion levelled by gravity samples alone (pointing down), smoothed over `sigma`
    // samples; every heading is 0. Empty unless there are as many samples as times, and
    // more than one.
    static PanoMotion fromGravity(const QList<double> &times, const QList<glm::vec3> &gravity, int sigma);

    // The orientation and heading at a camera-clock time, held at the ends; none with
    // fewer than two samples.
    std::optional<Pose> at(double time) const;

    // Gaussian smoothing over ±3 sigma samples, the ends repeated; unchanged for fewer
    // than 3 values or sigma below 1. A long series is shared among the global thread
    // pool's threads, the calling one with them; the call returns when all are done.
    static QList<float> smooth(const QList<float> &values, int sigma);
    static QList<glm::vec3> smooth3(const QList<glm::vec3> &values, int sigma);
    // The headings of orientations, unwrapped into a continuous series, then smoothed.
    static QList<float> headingsOf(const QList<glm::quat> &orientations, int sigma);
};
