// The 360-degree readers that walk a file's own structure, on any bytes: the MP4 sample
// tables, the Insta360 trailer and its protocol-buffer records. The bytes go to a file,
// as the readers take paths.
#include "KorveloCore/FileFormats/Protobuf.h"
#include "KorveloCore/Media360/Insta360.h"
#include "KorveloCore/Media360/MP4Boxes.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("input.insv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    (void)MP4Boxes::samples(path, "gpmd");
    for (const Insta360::RecordRange &range : Insta360::records(path)) {
        if (const std::optional<QByteArray> record = Insta360::read(path, range))
            (void)Protobuf::fields(*record);
    }
    (void)Protobuf::fields(bytes);
    return 0;
}
