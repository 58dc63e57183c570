#pragma once

#include "KorveloCore/Media360/PanoMotion.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One 360-degree recording as the thumbnails and the viewer need it, whatever camera made
// it: which pictures hold which lens, each lens's projection, the frame clock and the
// motion. Frames: the viewing frame looks along +Z with +X right and +Y down; the rig frame
// is fixed to the camera body; a lens frame has its optical axis along +Z, +X and +Y
// following its picture's columns and rows; the world's up is (0, -1, 0). Angles given to
// rot() are degrees, headings radians. A plain value.
struct PanoRig
{
    // A picture of the recording: a whole file (its first video track), or one video
    // track of a file by its index among the file's video tracks.
    struct Source
    {
        QString path;
        std::optional<int> track; // none: the whole file

        static Source file(const QString &path) { return {path, std::nullopt}; }
        static Source trackOf(const QString &path, int index) { return {path, index}; }
        bool operator==(const Source &) const = default;
    };

    // The unified omnidirectional (Mei) model: mirror parameter xi, radial k1..k3,
    // tangential p1, p2.
    struct Mei
    {
        float xi;
        glm::vec3 k;
        glm::vec2 p;
    };
    // The equidistant fisheye with odd polynomial distortion of the incidence angle, k1..k4.
    struct Fisheye
    {
        float k[4] = {0, 0, 0, 0};
    };
    // The picture radius in pixels as a polynomial in the incidence angle, p0..p3.
    struct Polynomial
    {
        float p[4] = {0, 0, 0, 0};
    };
    using LensModel = std::variant<Mei, Fisheye, Polynomial>;

    struct Lens
    {
        LensModel model = Mei{0.0f, glm::vec3(0.0f), glm::vec2(0.0f)};
        float fx = 0, fy = 0; // pixels (Mei and fisheye only)
        float cx = 0, cy = 0; // pixels: where the optical axis meets the picture
        glm::mat3 toLens{1.0f}; // rig frame to lens frame
        int source = 0;         // index into sources
    };

    // One or more lens pictures.
    struct Fisheyes
    {
        QList<Lens> lenses;
    };
    // An equi-angular cube map over the sources, in pixels of their natural size.
    struct Cubemap
    {
        int face = 0;
        int sideCell = 0;
        int overlap = 0;
    };
    // The first source is an equirectangular panorama.
    struct Equirect
    {
    };
    using Layout = std::variant<Fisheyes, Cubemap, Equirect>;

    // How the motion was found: from gravity alone (levelling only) or from a gyroscope.
    enum class MotionKind { level, stabilise };

    QString camera;
    QList<Source> sources;
    Layout layout;
    std::optional<PanoMotion> motion;
    double firstFrame = 0;    // camera-clock seconds of the first frame, without a frame clock
    QList<double> frameClock; // camera-clock seconds of each video frame
    double frameDuration = 0; // seconds
    MotionKind motionKind = MotionKind::stabilise;
    glm::mat3 fixedTurn{1.0f}; // viewing frame to rig frame without motion

    // "insv", "lrv", "osv", "360": files that are 360-degree recordings by their extension
    // (a flat Insta360 preview with "lrv" excepted, see Insta360::isFlatLRV).
    static const QSet<QString> &extensions();
    // "thm", "lrf": small companion files a camera writes beside a recording.
    static const QSet<QString> &companionExtensions();

    // Whether a file is a 360-degree recording: its extension is one of extensions() and
    // it is no flat Insta360 preview. MP4 and QuickTime files never are, whatever they hold.
    static bool is360File(const QString &path);

    // The key every file of one recording shares: the Insta360 recording key when the name
    // follows the camera's naming, else the name without its last extension, lower-cased.
    static QString recordingKey(const QString &path);

    // The maker's reader for a recording's files, chosen by the first file's extension
    // alone, and the files it is given: Insta360 all of them, the others the first.
    enum class Reader { none, insta360, dji, gopro, theta };
    struct ReaderChoice
    {
        Reader reader = Reader::none;
        QStringList files;
        bool operator==(const ReaderChoice &) const = default;
    };
    static ReaderChoice readerFor(const QStringList &files);
    // The description of the recording made of these files, from readerFor's reader; none
    // when there is no reader or it declines. MP4 and QuickTime files are recordings only
    // when their content says so. Blocks while the files are read: off the main thread.
    static std::optional<PanoRig> rig(const QStringList &files);

    // A flat view of a recording for its thumbnail: `maxPixel` wide (at least 64) and two
    // thirds as high, 120 degrees across, level along the camera's heading at one second
    // when the recording has motion, else turned by its fixed turn. Directions no picture
    // covers are black. Null without a rig or a picture at one second. Blocks.
    static QImage thumbnail(const QStringList &files, int maxPixel);
    // The same view of this rig's own pictures.
    QImage view(int maxPixel) const;
    // The same view from pictures already taken at one second, one a source in order (a
    // null picture where a source has none), with each source's natural size, which the
    // rig's measures refer to.
    QImage viewOf(const QList<QImage> &pictures, const QList<QSize> &natural, int maxPixel) const;

    // One video track of a file for a player of its own (the viewer plays each lens so),
    // with the file's first sound track when asked for and there is one.
    struct SingleTrack
    {
        QString path;
        int videoTrack = 0;
        bool withAudio = false;
        bool operator==(const SingleTrack &) const = default;
    };
    // None when the file has no such video track. Blocks while the file is read.
    static std::optional<SingleTrack> singleTrack(const QString &path, int videoTrack, bool withAudio);

    // The natural size of each source's video track, (0, 0) where it can't be read; one
    // entry a source. Blocks while the files are read: off the main thread.
    static QList<QSize> pictureSizes(const QList<Source> &sources);

    struct Projection
    {
        glm::vec2 point;   // pixels
        float angle = 0;   // degrees off the optical axis
    };
    // Where a lens sees a unit rig-frame direction; none when a Mei lens can't (behind its
    // mirror point).
    static std::optional<Projection> project(const Lens &lens, glm::vec3 direction);

    // The rotation by `degrees` about X (axis 0), Y (1) or Z (any other).
    static glm::mat3 rot(int axis, float degrees);
    // A half turn about Y: from a front lens to a back one.
    static const glm::mat3 &backwards();

    // The camera-clock time at which to read the motion for a playback time: along the
    // frame clock (extrapolated past its ends), else from the first frame.
    double cameraTime(double playback) const;

    // Rescales every fisheye lens's pixel measures from the picture widths its calibration
    // refers to (`calibrated`, by source) to those in hand (`inHand`).
    void scaleTo(const QList<QSize> &inHand, const QList<QSize> &calibrated);
};
