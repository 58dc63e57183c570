// The 360-degree cameras' timed metadata, on any bytes: GoPro's GPMF items (walked for a
// motion stream and turned into motion) and DJI's protocol-buffer messages (the lens
// calibrations and the attitude records).
#include "KorveloCore/Media360/DJI360.h"
#include "KorveloCore/Media360/GPMF.h"
#include "KorveloCore/Media360/GoPro360.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    GPMF::walk(bytes, 0, bytes.size(), "GYRO", [](std::span<const float>) {});
    const glm::mat3 axes(1.0f);
    (void)GoPro360::gyroMotion({bytes}, 60, axes);
    (void)DJI360::rigOf(bytes, QStringLiteral("input.osv"));
    (void)DJI360::attitudeMotion(QList<QByteArray>(11, bytes), 60, axes);
    return 0;
}
