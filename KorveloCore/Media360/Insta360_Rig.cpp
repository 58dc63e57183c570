/*
 * Builds the rig of a recording from its trailer records and its videos. rig picks the file to
 * read the records from, decodes the description and its calibration, and gives up without them;
 * it then settles which pictures hold the lenses, scales the calibration to their width, and adds
 * the frame clock and the motion when their records are there. The pictures must be listed in the
 * order of the lenses, since lensesOf ties the two together by index. Motion samples pass through
 * a MotionSamples object piece by piece.
 */
#include "KorveloCore/Media360/Insta360.h"

#include "KorveloCore/FileFormats/Protobuf.h"
#include "KorveloCore/Media360/Insta360Calibration.h"
#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Quaternion.h"
#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/Support/FileName.h"

#include <glm/matrix.hpp>

#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace Insta360 {

namespace {

// Fields of the description record.
constexpr quint64 cameraField = 2;
constexpr quint64 firstFrameField = 24;
constexpr quint64 geometryField = 27;
constexpr quint64 calibrationField = 54;
constexpr quint64 olderCalibrationField = 53;
constexpr quint64 sensorRangesField = 65;
constexpr quint64 trackOrderField = 131;

constexpr quint8 rigDescriptionRecord = 1;
constexpr quint8 motionRecord = 3;
constexpr quint8 frameTimesRecord = 4;

constexpr qsizetype motionSampleSize = 20;
constexpr qsizetype frameTimeSize = 16;
constexpr qsizetype fewestMotionSamples = 11;
// The motion record is read this many samples (about 650 kB) at a time.
constexpr qint64 samplesPerPiece = 32768;

std::optional<quint64> varint(const QList<Protobuf::Field> &fields, quint64 number)
{
    const std::optional<Protobuf::Value> value = Protobuf::first(fields, number);
    return value && value->kind == Protobuf::Value::Kind::integer ? std::optional<quint64>(value->number) : std::nullopt;
}

// The varints of a nested message field; none when the field is absent or no message.
QList<Protobuf::Field> nested(const QList<Protobuf::Field> &fields, quint64 number)
{
    const std::optional<Protobuf::Value> value = Protobuf::first(fields, number);
    return value && value->kind == Protobuf::Value::Kind::bytes ? Protobuf::fields(value->bytes) : QList<Protobuf::Field>();
}

std::optional<Insta360Calibration> calibrationOf(const QList<Protobuf::Field> &fields)
{
    // A text that doesn't parse falls through to the older field instead of ending the search.
    for (quint64 number : {calibrationField, olderCalibrationField}) {
        if (const std::optional<QString> text = Protobuf::firstText(fields, number)) {
            if (std::optional<Insta360Calibration> calibration = Insta360Calibration::parse(*text))
                return calibration;
        }
    }
    return std::nullopt;
}

// The lens-1 video beside a lens-0 one, when the caller gave only the latter.
QStringList withCompanionLens(QStringList paths)
{
    const auto lens0 = std::find_if(paths.cbegin(), paths.cend(), [](const QString &path) { return lensIndex(path) == 0; });
    const bool hasLens1 = std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) { return lensIndex(path) == 1; });
    if (lens0 == paths.cend() || hasLens1)
        return paths;
    // VID_20240512_101500_00_007.insv becomes VID_20240512_101500_10_007.insv. Only the name is
    // changed, so a folder with "_00_" in its own name stays as it is.
    const QString companion = FileName::folder(*lens0) + QLatin1Char('/') + FileName::name(*lens0).replace(QLatin1String("_00_"), QLatin1String("_10_"));
    if (QFileInfo::exists(companion))
        paths.append(companion);
    return paths;
}

// The motion record's samples, carried into the rig's axes and units and integrated as they
// come: a 30-minute recording holds about two million, never kept.
class MotionSamples
{
public:
    // The scales turn one count into g and radians a second: a range of 32 g makes a count 32 /
    // 32768 g, and one of 2000 degrees a second makes it about 0.00107 radians a second.
    MotionSamples(float accelRange, float gyroRange, const glm::mat3 &axes)
        : m_accelScale(accelRange * std::ldexp(1.0f, -15))
        , m_gyroScale(gyroRange * std::ldexp(1.0f, -15) * Quaternion::pi / 180)
        , m_axes(axes)
    {
    }

    // Whole samples; the bytes after the last are left.
    void add(QByteArrayView bytes)
    {
        const auto *data = reinterpret_cast<const uchar *>(bytes.data());
        // Bytes left over aren't carried into the next call, so each call but the last must bring
        // a multiple of 20 bytes.
        for (qsizetype at = 0; at + motionSampleSize <= bytes.size(); at += motionSampleSize) {
            // The record holds the accelerometer at byte 8 and the gyroscope at byte 14, but the
            // feed is given the gyroscope first.
            m_feed.add(double(qFromLittleEndian<quint64>(data + at)) / 1e6, m_gyroScale * reading(data + at + 14),
                       m_accelScale * reading(data + at + 8));
            ++m_count;
        }
    }

    std::optional<PanoMotion> motion() const
    {
        return m_count < fewestMotionSamples ? std::nullopt : std::optional<PanoMotion>(m_feed.motion());
    }

private:
    // Three readings centred on 32768, in the sensor's axes.
    glm::vec3 reading(const uchar *at) const
    {
        glm::vec3 v;
        for (int axis = 0; axis < 3; ++axis)
            v[axis] = float(qFromLittleEndian<quint16>(at + 2 * axis)) - 32768.0f;
        return m_axes * v;
    }

    float m_accelScale;
    float m_gyroScale;
    glm::mat3 m_axes;
    PanoMotion::GyroscopeFeed m_feed;
    qsizetype m_count = 0;
};

struct Pictures
{
    QList<PanoRig::Source> sources;
    bool sideBySide = false;
};

// Separate files for both lenses win over anything the records say; after them the track order
// field decides, then the number of tracks. What is left is one picture taken to hold both lenses
// side by side. Where there are two sources, the front lens comes first.
Pictures picturesOf(const QStringList &paths, const QString &primary, const QList<Protobuf::Field> &fields)
{
    const auto lens = [&](int index) {
        const auto found = std::find_if(paths.cbegin(), paths.cend(), [&](const QString &path) { return lensIndex(path) == index; });
        return found == paths.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    if (const std::optional<QString> front = lens(0), back = lens(1); front && back)
        return {{PanoRig::Source::file(*front), PanoRig::Source::file(*back)}};
    const std::optional<quint64> order = varint(fields, trackOrderField);
    if (order == 4u) // the back lens comes first
        return {{PanoRig::Source::trackOf(primary, 1), PanoRig::Source::trackOf(primary, 0)}};
    if (order == 3u || videoTracks(primary) == 2)
        return {{PanoRig::Source::trackOf(primary, 0), PanoRig::Source::trackOf(primary, 1)}};
    return {{PanoRig::Source::file(primary)}, true};
}

QList<PanoRig::Lens> lensesOf(const Insta360Calibration &calibration, const QList<Protobuf::Field> &fields, float width, bool sideBySide)
{
    // The picture the calibration was measured on, cropped to the picture recorded.
    const QList<Protobuf::Field> geometry = nested(fields, geometryField);
    // A missing size falls back on another: b on a, c on a, d on c and then on b, and a on the
    // calibration's own width. Without any geometry nothing is cropped.
    const quint64 whole = quint64(calibration.lensWidth);
    const std::optional<quint64> A = varint(geometry, 1), B = varint(geometry, 2), C = varint(geometry, 3), D = varint(geometry, 4);
    const float a = float(A.value_or(whole));
    const float b = float(B.value_or(A.value_or(whole)));
    const float c = C ? float(*C) : a;
    const float d = D ? float(*D) : C ? float(*C) : b;
    const float scale = width / c;
    // With a = 4000, c = 3840 and a recorded width of 1920, the scale is 0.5 and the margin 80: a
    // centre at 2000 lands at 960, the middle of the picture.
    const glm::vec2 margin((a - c) / 2, (b - d) / 2);

    QList<PanoRig::Lens> lenses;
    for (qsizetype i = 0; i < std::min<qsizetype>(calibration.lenses.size(), 2); ++i) {
        const Insta360Calibration::Lens &measured = calibration.lenses[i];
        PanoRig::Lens lens;
        // The polynomial gives pixels, so its coefficients are scaled. The other model's values
        // are passed on as they are, and its scale comes in through fx and fy.
        if (const auto *poly = std::get_if<Insta360Calibration::Poly>(&measured.model))
            lens.model = PanoRig::Polynomial{{poly->c[0] * scale, poly->c[1] * scale, poly->c[2] * scale, poly->c[3] * scale}};
        else if (const auto *mei = std::get_if<Insta360Calibration::Mei>(&measured.model))
            lens.model = PanoRig::Mei{mei->xi, mei->k, mei->p};
        lens.fx = scale * measured.focal.x;
        lens.fy = scale * measured.focal.y;
        lens.cx = (sideBySide ? float(i) * width : 0.0f) + scale * (measured.centre.x - margin.x);
        lens.cy = scale * (measured.centre.y - margin.y);
        const glm::mat3 turn = PanoRig::rot(1, measured.ypr.x) * PanoRig::rot(0, measured.ypr.y) * PanoRig::rot(2, measured.ypr.z - 90);
        // The transpose undoes a rotation. The rightmost factor acts first, so a direction meant
        // for the second lens goes through backwards() before the lens's own turn.
        lens.toLens = glm::transpose(turn) * (i == 0 ? glm::mat3(1.0f) : PanoRig::backwards());
        lens.source = sideBySide ? 0 : int(i);
        lenses.append(lens);
    }
    return lenses;
}

// The camera-clock time of each frame from the first recorded one on, each moved back by
// half its exposure; empty when the record or the video's frame rate can't be had.
std::pair<QList<double>, double> frameClockOf(const QString &records, RecordRange range, const QString &primary, quint64 firstFrame)
{
    const std::optional<QByteArray> bytes = read(records, range);
    const std::unique_ptr<MediaFile> video = bytes ? MediaFile::open(primary) : nullptr;
    const double frameDuration = video && !video->videoTracks().isEmpty() ? video->videoTracks().first().minFrameDuration : 0;
    // Without the record the video isn't opened and the duration stays 0, so this check also
    // guards the use of `bytes` below.
    if (!(frameDuration > 0))
        return {};
    QList<double> clock;
    bool started = false;
    for (qsizetype at = 0; at + frameTimeSize <= bytes->size(); at += frameTimeSize) {
        const quint64 time = ByteReader::read<8, false>(*bytes, at).value_or(0);
        // The match is exact: if no entry has the time `firstFrame`, the clock stays empty.
        started = started || time == firstFrame;
        if (!started)
            continue;
        double exposure = 0;
        std::memcpy(&exposure, bytes->constData() + at + 8, sizeof exposure);
        // A time of 5,000,000 with an exposure of 0.01 seconds gives 4.995 seconds. An exposure
        // that is NaN or not between 0 and 1 second is left out of the sum.
        clock.append(double(time) / 1e6 - (exposure > 0 && exposure < 1 ? exposure / 2 : 0));
    }
    if (clock.size() < 2)
        return {};
    return {clock, frameDuration};
}

std::optional<PanoMotion> motionOf(const QString &records, RecordRange range, const QString &camera, const QList<Protobuf::Field> &fields)
{
    const auto axes = sensorAxes().constFind(camera);
    // A camera missing from the table gets no motion, as its sensor's axes couldn't be turned into
    // the rig's.
    if (axes == sensorAxes().constEnd())
        return std::nullopt;
    const QList<Protobuf::Field> ranges = nested(fields, sensorRangesField);
    MotionSamples samples(float(varint(ranges, 1).value_or(32)), float(varint(ranges, 2).value_or(2000)), *axes);
    // A piece is 32768 × 20 = 655,360 bytes, a whole number of samples as add needs. After a
    // failed read the samples already added are dropped, while a file that ends early can still
    // give motion from what was there.
    if (!readInPieces(records, range, samplesPerPiece * motionSampleSize, [&samples](QByteArrayView piece) { samples.add(piece); }))
        return std::nullopt;
    return samples.motion();
}

} // namespace

// A sensor vector (x, y, z) becomes (-z, x, -y) for the X3, (z, x, y) for the X4 and (x, -z, y)
// for the OneRS.
const QHash<QString, glm::mat3> &sensorAxes()
{
    // Listed by rows; GLM builds matrices from columns.
    static const QHash<QString, glm::mat3> table = {
        {QStringLiteral("Insta360 X3"), glm::transpose(glm::mat3(0, 0, -1, 1, 0, 0, 0, -1, 0))},
        {QStringLiteral("Insta360 X4"), glm::transpose(glm::mat3(0, 0, 1, 1, 0, 0, 0, 1, 0))},
        {QStringLiteral("Insta360 OneRS"), glm::transpose(glm::mat3(1, 0, 0, 0, 0, -1, 0, 1, 0))},
    };
    return table;
}

int videoTracks(const QString &path)
{
    const std::unique_ptr<MediaFile> file = MediaFile::open(path);
    return file ? int(file->videoTracks().size()) : 0;
}

std::optional<PanoMotion> motion(const QByteArray &record, float accelRange, float gyroRange, const glm::mat3 &axes)
{
    MotionSamples samples(accelRange, gyroRange, axes);
    samples.add(record);
    return samples.motion();
}

std::optional<PanoRig> rig(const QStringList &given)
{
    const std::optional<QString> records = recordsFile(given);
    // The name is qualified because the local `records` hides the function. A table with entries
    // also means that there is a records file, so the next line may use it unchecked.
    const QMap<quint8, RecordRange> table = records ? Insta360::records(*records) : QMap<quint8, RecordRange>();
    const std::optional<QByteArray> description = table.contains(rigDescriptionRecord) ? read(*records, table.value(rigDescriptionRecord)) : std::nullopt;
    if (!description)
        return std::nullopt;
    const QList<Protobuf::Field> fields = Protobuf::fields(*description);
    const std::optional<Insta360Calibration> calibration = calibrationOf(fields);
    if (!calibration)
        return std::nullopt;

    // The records may come from a preview, but tracks and the frame rate are taken from the first
    // .insv when there is one.
    const auto video = std::find_if(given.cbegin(), given.cend(), [](const QString &path) { return FileName::lowerExtension(path) == QLatin1String("insv"); });
    const QString primary = video != given.cend() ? *video : *records;
    const Pictures pictures = picturesOf(withCompanionLens(given), primary, fields);
    const QList<QSize> sizes = PanoRig::pictureSizes(pictures.sources);
    if (sizes.isEmpty() || sizes.first().width() <= 0)
        return std::nullopt;
    // Side by side, one lens has half the picture: 5760 pixels give 2880.
    const float width = float(sizes.first().width()) / (pictures.sideBySide ? 2.0f : 1.0f);

    PanoRig rig;
    // The fallback name isn't in sensorAxes, so a file that names no camera gets a rig without
    // motion.
    rig.camera = Protobuf::firstText(fields, cameraField).value_or(QStringLiteral("Insta360"));
    rig.sources = pictures.sources;
    rig.layout = PanoRig::Fisheyes{lensesOf(*calibration, fields, width, pictures.sideBySide)};
    const quint64 firstFrame = varint(fields, firstFrameField).value_or(0);
    rig.firstFrame = double(firstFrame) / 1e6;
    if (table.contains(frameTimesRecord))
        std::tie(rig.frameClock, rig.frameDuration) = frameClockOf(*records, table.value(frameTimesRecord), primary, firstFrame);
    if (table.contains(motionRecord))
        rig.motion = motionOf(*records, table.value(motionRecord), rig.camera, fields);
    return rig;
}

} // namespace Insta360
